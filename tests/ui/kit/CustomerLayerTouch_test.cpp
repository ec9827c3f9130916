/*
 * Checks how layers share out touches: how a screen's priority is passed to its children, when a
 * layer swallows or declines a touch, and how touch is held off while a dialog slides away. Lower
 * priority numbers are asked first, so a catcher at 0 under the screen receives just what the
 * layers above let through. A slide takes a hold that stops touch dispatch altogether, and the
 * hold must be gone once the layer has left, however it leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/TouchHolds.h"
#include "engine/scene/Menu.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchInjector.h"
#include "tests/ui/kit/KitProbe.h"
#include "ui/kit/CustomerLayer.h"

using kit_test::Probe;
using testing_support::isShown;
using testing_support::TouchCatcher;
using testing_support::touchDispatchOn;
using testing_support::touchStateOf;

namespace {

class CustomerLayerTouchTest : public testing_support::ScreenFixture {
protected:
    // A screen on the page container, with a menu of the engine's default priority inside.
    Probe* screenWithMenu(int priority, engine::Menu** menuOut = nullptr) {
        Probe* screen = Probe::make("S", nullptr, priority);
        engine::Menu* menu = engine::Menu::create();
        screen->addChild(menu);
        pages()->pushNormalLayer(screen, false);
        if (menuOut) *menuOut = menu;
        return screen;
    }
    // A catcher at priority 0 under everything: what a screen lets through.
    TouchCatcher* catcherBelow() {
        TouchCatcher* catcher = TouchCatcher::create();
        scene()->addChild(catcher);
        return catcher;
    }
    engine::TouchHolds* holds() const { return director()->getTouchHolds(); }
};

}  // namespace

TEST_F(CustomerLayerTouchTest, ThePriorityIsPushedDownToMenusAndNestedScreensRebaseTwice) {
    engine::Menu* menu = nullptr;
    Probe* screen = screenWithMenu(0, &menu);
    Probe* inner = Probe::make("inner", nullptr, -10);
    engine::Menu* innerMenu = engine::Menu::create();
    inner->addChild(innerMenu);
    screen->addChild(inner);

    // The new priority is added to what each child already has: the menu goes from -128 to -301128
    // and the inner screen from -10 to -301010.
    screen->setTouchPriority(-301000);
    EXPECT_EQ(touchStateOf(screen).priority, -301000);
    EXPECT_EQ(touchStateOf(menu).priority, -301128);
    EXPECT_EQ(touchStateOf(inner).priority, -301010);
    // First by the screen (-301000 - 128), then by the inner screen at its new priority.
    EXPECT_EQ(touchStateOf(innerMenu).priority, -301010 - 301128);
}

TEST_F(CustomerLayerTouchTest, LayersWithTouchOffKeepTheirPriority) {
    engine::Menu* menu = nullptr;
    Probe* screen = screenWithMenu(0, &menu);
    // Switching touch off takes the menu out of the shift, so it keeps its default where it would
    // otherwise become -5128.
    menu->setTouchEnabled(false);
    screen->setTouchPriority(-5000);
    EXPECT_EQ(menu->getTouchPriority(), engine::Menu::kDefaultPriority);
}

TEST_F(CustomerLayerTouchTest, AVisibleScreenSwallowsEveryTouchWithNoHitTest) {
    TouchCatcher* catcher = catcherBelow();
    Probe* screen = screenWithMenu(-301000);
    // The screen is shrunk to 10 x 10 and tapped far outside at (300, 400), so it can only win if
    // its size is not consulted.
    screen->setContentSize(engine::Size(10, 10));
    TouchResult result = tap(engine::Point(300, 400));
    EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(screen)) << result.describe();
    EXPECT_EQ(catcher->began, 0);
}

TEST_F(CustomerLayerTouchTest, AHiddenLayerOrOneInAHiddenParentStaysRegisteredButClaimsNothing) {
    TouchCatcher* catcher = catcherBelow();
    Probe* screen = screenWithMenu(-301000);
    Probe* inner = Probe::make("inner", nullptr, -400000);
    screen->addChild(inner);

    screen->setVisible(false);
    EXPECT_TRUE(touchStateOf(inner).registered);
    EXPECT_TRUE(touchStateOf(screen).registered);
    // The inner layer is itself visible here and has the lower priority, but its parent is hidden,
    // so both decline and the touch falls through to the catcher.
    TouchResult result = tap(engine::Point(160, 240));
    EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(catcher)) << result.describe();

    screen->setVisible(true);
    // Now the inner layer alone is hidden. It is asked first, declines, and the screen behind it
    // takes the touch.
    inner->setVisible(false);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(screen));
}

TEST_F(CustomerLayerTouchTest, ShowDownAniKeepsTouchesOffUntilTheLayerHasLeft) {
    TouchCatcher* catcher = catcherBelow();
    // The slide ends by removing the dialog from its layer; this reference keeps it valid for the
    // getParent() check after that.
    engine::Retained<Probe> dialog(Probe::make("D", nullptr, -2201000));
    dialogLayer()->addChild(dialog.get());
    dialog->showDownAni(0);
    EXPECT_FALSE(touchDispatchOn());
    advance(0.1);
    TouchResult during = tap(engine::Point(160, 240));
    EXPECT_EQ(during.taker(), nullptr) << during.describe();
    EXPECT_EQ(catcher->began, 0);
    // 0.1 + 0.15 = 0.25 s, which is past the end of the slide.
    advance(0.15);
    EXPECT_EQ(dialog->getParent(), nullptr) << "gone after its 0.2 s slide";
    EXPECT_TRUE(touchDispatchOn());
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(catcher));
}

TEST_F(CustomerLayerTouchTest, ADialogRemovedOrEmptiedMidSlideSwitchesTouchBackOnAtOnce) {
    {
        Probe* dialog = Probe::make("D", nullptr, -2201000);
        dialogLayer()->addChild(dialog);
        dialog->showDownAni(1);
        advance(0.1);
        // Halfway through, the slide can no longer reach its end and switch touch on there, so
        // leaving the scene has to release the hold.
        dialog->removeFromParentAndCleanup(true);
        EXPECT_TRUE(touchDispatchOn()) << "removed halfway";
    }
    {
        Probe* dialog = Probe::make("D2", nullptr, -2201000);
        dialogLayer()->addChild(dialog);
        dialog->showDownAni(0);
        advance(0.1);
        dialogLayer()->clearAllChild();
        EXPECT_TRUE(touchDispatchOn()) << "the dialog layer emptied";
    }
    // Dispatch being on is not the whole check: no hold from either dialog may be left behind.
    EXPECT_EQ(holds()->count(), 0u);
}

TEST_F(CustomerLayerTouchTest, TheLevelUpPopupReleasesEveryHold) {
    // Two holds with different owners, one of them null, each long enough not to run out by
    // itself. No time is advanced, so the popup must be what clears them.
    holds()->hold(nullptr, 10.0f);
    holds()->hold(pages(), 10.0f);
    GameData::getInstance()->showHeroLVUPView();
    EXPECT_EQ(holds()->count(), 0u);
    EXPECT_TRUE(touchDispatchOn());
}

TEST_F(CustomerLayerTouchTest, TheWindowAnimationRisesFromBelowAndSettlesAtTheOrigin) {
    Probe* window = Probe::make("W", nullptr, -800001);
    windowLayer()->addChild(window);
    window->showWindowAni(true);
    // The window starts one full screen height, 480 points, below its place.
    EXPECT_FLOAT_EQ(window->getPositionY(), -480);
    ASSERT_NE(window->getDimLayer(), nullptr);
    EXPECT_EQ(window->getDimLayer()->getOpacity(), 127);
    advance(0.2);
    // At 0.2 s it has overshot to 20 points above the origin, and the remaining time brings it
    // back to 0.
    EXPECT_NEAR(window->getPositionY(), 20, 0.01);
    advance(0.15);
    EXPECT_EQ(window->getPosition(), engine::Point(0, 0));
    window->hideBgColorLayer();
    EXPECT_EQ(window->getDimLayer(), nullptr);
    // A second call finds no dim layer and must do nothing.
    window->hideBgColorLayer();
}
