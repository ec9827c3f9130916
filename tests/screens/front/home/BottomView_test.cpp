// The tab bar and the page container in the booted main scene, touched through the dispatcher.
#include "screens/front/home/BottomView.h"

#include <gtest/gtest.h>

#include "app/HelloWorld.h"
#include "engine/scene/Sprite.h"
#include "screens/front/home/NormalView.h"
#include "tests/screens/front/home/HomeFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchInjector.h"

namespace home_test {
namespace {

// Taps the bar at chosen points and reads back the current tab, the part of the strip's texture
// that is shown and the sounds played. The tab follows from where the touch ends, and the strip
// shows the selected tab by moving its texture rectangle down one band per tab. A catcher layer
// placed under the bar tells whether a touch was taken or passed on.
class TabBar : public HomeFixture {};

TEST_F(TabBar, ATouchEndingInTheBandPicksTheWholePartOfXBy53AtMostFive) {
    struct Case {
        float x;
        int tab;
    };
    // 318 / 53 is 6 and is capped at 5; 52.9 gives 0, 53 gives 1, and 160 / 53 is about 3.02, so
    // 3.
    for (const Case& c : {Case{318, 5}, Case{52.9f, 0}, Case{53, 1}, Case{160, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.x);
        // No case expects tab 4, so each tap has to cause a real change. The call precedes the
        // recorder, which therefore hears only the tap.
        mainScene()->tabBarChange(4);
        testing_support::SoundRecorder recorder;
        touches.tap(engine::Point(c.x, 30));
        EXPECT_EQ(mainScene()->getCurrentTab(), c.tab);
        EXPECT_EQ(recorder.effects(), std::vector<std::string>{"sounds/open.wav"});
        EXPECT_EQ(bottom()->getStrip()->getTextureRect(),
                  engine::Rect(0, c.tab * BottomView::kBandHeight, 320, BottomView::kBandHeight));
        EXPECT_EQ(bottom()->getSelectedTab(), c.tab);
    }
}

TEST_F(TabBar, ATouchEndingAboveTheBarPlaysTheSoundAndChangesNoTab) {
    mainScene()->tabBarChange(5);
    testing_support::SoundRecorder recorder;
    // Starts inside the band over tab 1 and is released above it, so a bar that chose at the start
    // of the touch would leave tab 5.
    const int id = touches.begin(engine::Point(100, 30));
    touches.move(id, engine::Point(100, 120));
    touches.end(id);
    EXPECT_EQ(mainScene()->getCurrentTab(), 5);
    EXPECT_EQ(recorder.effects(), std::vector<std::string>{"sounds/open.wav"});
    // At the band's edges the bar takes nothing: the home town below gets the touch.
    for (float y : {0.0f, 64.0f}) {
        auto* below = testing_support::TouchCatcher::create();
        below->setTouchPriority(-600000);
        mainScene()->addChild(below);
        touches.tap(engine::Point(100, y));
        EXPECT_EQ(below->began, 1) << "y " << y;
        // Removed so that the next round's catcher is the only one below the bar.
        below->removeFromParentAndCleanup(true);
    }
}

TEST_F(TabBar, TheSelectedBandIsShownAndThePageContainerTakesNoTouch) {
    bottom()->setTabBarSelect(3);
    // Band 3 starts at 3 * 63.5 = 190.5 in the texture.
    EXPECT_EQ(bottom()->getStrip()->getTextureRect(), engine::Rect(0, 190.5f, 320, 63.5f));
    EXPECT_EQ(bottom()->getStrip()->getPosition(), engine::Point(0, 0));
    EXPECT_EQ(bottom()->getStrip()->getAnchorPoint(), engine::Point(0, 0));
    EXPECT_TRUE(testing_support::showsTexture(bottom()->getStrip(), "ui/segment/seg.jpg"));
    auto* container = dynamic_cast<NormalView*>(mainScene()->getPageContainer());
    ASSERT_NE(container, nullptr);
    EXPECT_FALSE(testing_support::touchStateOf(container).enabled);
    EXPECT_EQ(container->getChildrenCount(), 0u);
}

class TallTabBar : public HomeFixture {
protected:
    TallTabBar() : HomeFixture(true) {}
};

// The strip is raised by 29.5, so its band of 63.5 spans 29.5 to 93: y 20 misses it and y 50 hits
// it, where x 100 / 53 gives tab 1.
TEST_F(TallTabBar, TheStripSitsAboveTheBottomAndATouchBelowItIsNotTaken) {
    EXPECT_EQ(bottom()->getStrip()->getPosition(), engine::Point(0, 29.5f));
    auto* below = testing_support::TouchCatcher::create();
    below->setTouchPriority(-600000);
    mainScene()->addChild(below);
    mainScene()->tabBarChange(5);
    touches.tap(engine::Point(100, 20));
    EXPECT_EQ(below->began, 1) << "the touch reaches the layer below the bar";
    EXPECT_EQ(mainScene()->getCurrentTab(), 5);
    touches.tap(engine::Point(100, 50));
    EXPECT_EQ(below->began, 1);
    EXPECT_EQ(mainScene()->getCurrentTab(), 1);
}

}  // namespace
}  // namespace home_test
