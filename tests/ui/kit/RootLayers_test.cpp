/*
 * Runs against the root layers that the screen fixture builds and pins down their stacking and who
 * takes a tap. Probe layers stand in for screens and windows: they go onto the page stack or the
 * window layer, a tap is injected, and the taker it reports is compared with the expected
 * delegate. The waiting view is tested with and without its clip package, since it has to block
 * touches either way. The last test follows the animation layer's stages from loading through
 * lookup and removal to cleanup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameData.h"
#include "net/QFResourceCenter.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/ScreenRecorders.h"
#include "tests/ui/kit/KitProbe.h"
#include "ui/kit/CommonInfoDialog.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "ui/movieclip/QFXMovieClipStage.h"

using testing_support::touchStateOf;

namespace {

class RootLayersTest : public testing_support::ScreenFixture {};

// Expected values for one layer; registered tells whether touchStateOf should report the layer
// itself as a registered touch delegate.
struct RootRow {
    const char* name;
    engine::Layer* layer;
    int priority;
    int zOrder;
    bool registered;
};

}  // namespace

TEST_F(RootLayersTest, EachRootLayerHasItsPriorityZOrderAndTouchBehaviour) {
    // Four rows have a z order that is the negated priority. The animation layer breaks the
    // pattern: its z order 2199000 puts it under the dialog layer's 2200000, and it is not
    // registered for touches. Building the table also shows the waiting view, so it is on the
    // scene when the rows are checked.
    const std::vector<RootRow> rows = {
        {"top layer", topLayer(), -100010000, 100010000, false},
        {"dialog layer", dialogLayer(), -2200000, 2200000, true},
        {"window layer", windowLayer(), -800000, 800000, true},
        {"animation layer", animationLayer(), -2201000, 2199000, false},
        {"waiting view", showWaitingView(), -100000000, 100000000, true},
    };
    for (const RootRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.layer->getParent(), scene());
        EXPECT_EQ(row.layer->getZOrder(), row.zOrder);
        EXPECT_EQ(row.layer->getTouchPriority(), row.priority);
        EXPECT_EQ(touchStateOf(row.layer).registered, row.registered);
    }
}

TEST_F(RootLayersTest, ATapWhereNoDialogOrWindowLiesReachesTheScreenBelow) {
    kit_test::Probe* screen = kit_test::Probe::make("home", nullptr, -301000);
    pages()->pushNormalLayer(screen, false);
    TouchResult result = tap(engine::Point(160, 240));
    EXPECT_EQ(result.taker(), static_cast<engine::TouchDelegate*>(screen)) << result.describe();

    // A window shown on the window layer covers it; the window layer itself never does.
    kit_test::Probe* window = kit_test::Probe::make("window", nullptr, -800001);
    windowLayer()->addChild(window);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(window));
    // Hiding is enough to give the tap back to the screen; the window stays a child of its layer.
    window->setVisible(false);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(screen));
}

TEST_F(RootLayersTest, WhileTheWaitingViewIsShownNoScreenDialogOrWindowGetsATouch) {
    kit_test::Probe* screen = kit_test::Probe::make("home", nullptr, -301000);
    pages()->pushNormalLayer(screen, false);
    kit_test::Probe* window = kit_test::Probe::make("window", nullptr, -800001);
    windowLayer()->addChild(window);
    // The message is raised before the waiting view, so a dialog is already open underneath when
    // the touches are blocked.
    GameData::getInstance()->showCommonMessage("Wait for it");
    LoadingView* waiting = showWaitingView();
    ASSERT_NE(testing_support::findByType<QFXMovieClipStage>(waiting), nullptr) << "the waiting clip plays";
    QFXMovieClipStage* stage = testing_support::findByType<QFXMovieClipStage>(waiting);
    ASSERT_NE(stage->getMovieClipInstanceByTag(LoadingView::kWaitingTag), nullptr);
    EXPECT_EQ(stage->getMovieClipInstanceByTag(LoadingView::kWaitingTag)->getPosition(),
              engine::Point(160, 240));

    // The first point hits the clip itself and the other two lie far from it, so the view has to
    // take touches beyond its picture.
    for (const engine::Point& at : {engine::Point(160, 240), engine::Point(5, 5), engine::Point(300, 470)})
        EXPECT_EQ(tap(at).taker(), static_cast<engine::TouchDelegate*>(waiting));
    auto dialogs = testing_support::DialogRecorder().shown();
    ASSERT_EQ(dialogs.size(), 1u);
    ::testing::AssertionResult pressed = tapItem(dialogs[0].dialog, 2);
    // The press has to fail because another delegate took it, which the message shows by naming
    // LoadingView. The same press succeeds after hideWaitingView, so the dialog's button was
    // working throughout.
    EXPECT_FALSE(pressed);
    EXPECT_NE(std::string(pressed.message()).find("LoadingView"), std::string::npos) << pressed.message();

    hideWaitingView();
    EXPECT_TRUE(tapItem(dialogs[0].dialog, 2));
}

TEST_F(RootLayersTest, WithoutItsPackageTheWaitingViewStillHoldsEveryTouch) {
    // With no stage loader the view gets no clip, hence no children, yet it must still take the
    // tap.
    QFResourceCenter::setStageLoader(nullptr);
    LoadingView* waiting = showWaitingView();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getChildrenCount(), 0u);
    EXPECT_EQ(tap(engine::Point(160, 240)).taker(), static_cast<engine::TouchDelegate*>(waiting));
}

TEST_F(RootLayersTest, TwoClipsOfOnePackageLoadItOnceAndAMissingPackageGivesNull) {
    QFXMovieClipInstance* first = animationLayer()->addMovieClip("waiting", "tools", engine::Point(10, 20));
    QFXMovieClipInstance* second = animationLayer()->addMovieClip("loading", "tools", engine::Point(30, 40));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getStage(), second->getStage());
    // The single child is the stage that both clips share; the clips are instances inside it and
    // do not count as children of the layer.
    EXPECT_EQ(animationLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(first->getRepeat(), -1);
    EXPECT_FLOAT_EQ(first->getAccelerate(), 1.0f);
    EXPECT_EQ(first->getTag(), "waiting");
    EXPECT_EQ(second->getPosition(), engine::Point(30, 40));

    EXPECT_EQ(animationLayer()->addMovieClip("waiting", "animation/none", engine::Point()), nullptr);
    EXPECT_EQ(animationLayer()->stageFor("animation/none"), nullptr) << "nothing stored for a failed package";
    EXPECT_TRUE(logs().mentions("no movie clips in animation/none"));
    EXPECT_EQ(animationLayer()->getMovieClip("no-such-clip", "tools"), nullptr);

    // The argument order is reversed here: removeMovieClip takes the package first and the clip
    // second, while addMovieClip and getMovieClip take the clip first.
    animationLayer()->removeMovieClip("tools", "waiting");
    // Right after the removal the instance can still be read and still names its stage; what has
    // gone is the lookup by tag.
    EXPECT_EQ(first->getStage(), animationLayer()->stageFor("tools"));
    EXPECT_EQ(animationLayer()->stageFor("tools")->getMovieClipInstanceByTag("waiting"), nullptr);
    animationLayer()->removeMovieClip("animation/none", "waiting");
    animationLayer()->cleanAll();
    EXPECT_EQ(animationLayer()->getChildrenCount(), 0u);
    EXPECT_EQ(animationLayer()->stageFor("tools"), nullptr);
    // Frames still have to run once the layer has dropped its stages.
    step(2);
}
