/*
 * Registers the front folder's screens, from startup and home to adventure, settings and tutorial,
 * under string names, and connects the tutorial helper. The screens are looked up by name, while
 * the helper is one shared object handed over directly to both the tutorial role and the battle
 * tutorial.
 */
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "battle/BattleTutorial.h"
#include "screens/LibraryScreens.h"
#include "screens/front/adventure/FightResultViewController.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"
#include "screens/front/home/BottomView.h"
#include "screens/front/home/HeadViewController.h"
#include "screens/front/home/HomeViewController.h"
#include "screens/front/home/NormalView.h"
#include "screens/front/home/VipRuleViewController.h"
#include "screens/front/settings/AnnouncementViewController.h"
#include "screens/front/settings/GameNotifySetView.h"
#include "screens/front/settings/GamePasswordSetViewController.h"
#include "screens/front/settings/GameReferralCodeViewController.h"
#include "screens/front/settings/GameSetViewController.h"
#include "screens/front/adventure/AreaViewController.h"
#include "screens/front/adventure/ChapterViewController.h"
#include "screens/front/startup/InitViewController.h"

void registerFrontScreens() {
    // Callers know a screen by this string alone, so replacing one means changing the type and its
    // include while the string stays the same.
    registerScreenClass<InitViewController>("InitViewController");
    registerScreenClass<HomeViewController>("HomeViewController");
    registerScreenClass<HeadViewController>("HeadViewController");
    // The bar reports taps to the main scene and is told the selected tab through its role.
    registerScreenClass<BottomView>("BottomView");
    registerScreenClass<NormalView>("NormalView");
    registerScreenClass<VipRuleViewController>("VipRuleViewController");
    registerScreenClass<AreaViewController>("AreaViewController");
    registerScreenClass<ChapterViewController>("ChapterViewController");
    // The outcome isn't part of the registration; it arrives on the finished screen through
    // initWithResult.
    registerScreenClass<FightResultViewController>("FightResultViewController");
    registerScreenClass<GameSetViewController>("GameSetViewController");
    registerScreenClass<TutoLayer>("TutoLayer");
    registerScreenClass<SelectTutoView>("SelectTutoView");
    registerScreenClass<AnnouncementViewController>("AnnouncementViewController");
    registerScreenClass<GameNotifySetView>("GameNotifySetView");
    registerScreenClass<GamePasswordSetViewController>("GamePasswordSetViewController");
    registerScreenClass<GameReferralCodeViewController>("GameReferralCodeViewController");
    // The role and the battle tutorial get the same instance, so progress kept in the helper is
    // shared by both. Replacing the helper means changing both calls together, or the two sides
    // would follow different objects.
    setTutorialRole(TutoHelper::getInstance());
    BattleTutorial::install(TutoHelper::getInstance());
}
