/*
 * Registers two screens under their string names, hands GameLayer its dialog maker and makes the
 * HeroRoster instance the roster of the fight session.
 */
#include "battle/BattleScreens.h"

#include "app/FightRoster.h"
#include "app/ScreenFactory.h"
#include "battle/BattleDialogs.h"
#include "battle/GameLayer.h"
#include "battle/HeroRoster.h"
#include "battle/LoadingFightGameLayer.h"

void registerBattleScreens() {
    registerScreenClass<LoadingFightGameLayer>("LoadingFightGameLayer");
    registerScreenClass<QuitMiniGameDialog>("QuitMiniGameDialog");
    GameLayer::setDialogFactory(makeBattleDialog);
    setFightRoster(HeroRoster::instance());
}
