#include "battle/BattleScreens.h"

#include "app/FightRoster.h"
#include "app/ScreenFactory.h"
#include "battle/HeroRoster.h"
#include "battle/LoadingFightGameLayer.h"

void registerBattleScreens() {
    registerScreenClass<LoadingFightGameLayer>("LoadingFightGameLayer");
    setFightRoster(HeroRoster::instance());
}
