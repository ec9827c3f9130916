#include "battle/BattleScreens.h"

#include "app/ScreenFactory.h"
#include "battle/LoadingFightGameLayer.h"

void registerBattleScreens() {
    registerScreenClass<LoadingFightGameLayer>("LoadingFightGameLayer");
}
