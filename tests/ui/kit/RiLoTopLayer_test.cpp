/*
 * Checks the layer above all screens, which shows short rising messages and plays the ball effects
 * of a fight. Messages go in through GameData or the layer itself and appear on the next frame, so
 * tests step once before looking. Ball effects run as nodes in one shared sequence layer and
 * report back through movieClipFinish on the ball. That report depends on the kind of ball, on
 * whether its sequence file exists and on whether a fight is running. The tests count sequence
 * nodes and recorded reports after a set number of frames.
 */
#include "ui/kit/RiLoTopLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "engine/scene/Label.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenFixture.h"
#include "tests/ui/particles/SequenceFiles.h"
#include "ui/kit/BallEffectTarget.h"
#include "ui/particles/QFPPLayer.h"

namespace {

// Stands in for a ball and records each finish report, so a test can check both how many came and
// their values.
class TestBallView : public BallEffectTarget {
public:
    void movieClipFinish(int value) override { finishes.push_back(value); }
    std::vector<int> finishes;
};

class RiLoTopLayerTest : public testing_support::ScreenFixture {
protected:
    // Finds the messages by their label type, anywhere below the top layer.
    std::vector<engine::LabelTTF*> toasts() const {
        return testing_support::findAllByType<engine::LabelTTF>(topLayer());
    }
    // A ball sequence in the test's package: a draw on each frame, frame images "pyro/fight/ball1NNN.png".
    void writeSequence(const std::string& name, const std::vector<int>& frames, const std::string& prefix) {
        package.write(name, seqfiles::framesFile(frames));
        seqfiles::writeImages(package, prefix, 1);
    }
    QFPPLayer* sequences() const { return RiLoTopLayer::sharedSequenceLayer(); }
};

}  // namespace

TEST_F(RiLoTopLayerTest, ToastsQueuedInOneFrameStartAsAColumnAndAreGoneTwoSecondsLater) {
    GameData* game = GameData::getInstance();
    game->showCommonMessage("first", 1);
    game->showCommonMessage("second", 0);
    game->showCommonMessage("third", 1);
    EXPECT_TRUE(toasts().empty()) << "shown from the next frame";
    step();
    // These pointers stay useful only while the messages are on screen; nothing reads them after
    // the two seconds are over.
    const std::vector<engine::LabelTTF*> shown = toasts();
    ASSERT_EQ(shown.size(), 3u);
    const std::vector<std::string> texts{"first", "second", "third"};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(shown[i]->getString(), texts[i]);
        // The column starts at 150, 170 and 190. The tolerance of one point leaves room for the
        // rise that begins in the same frame.
        EXPECT_NEAR(shown[i]->getPositionY(), 150 + 20 * static_cast<float>(i), 1.0f);
        EXPECT_FLOAT_EQ(shown[i]->getPositionX(), 160);
        EXPECT_EQ(shown[i]->getFontName(), "Arial");
        EXPECT_EQ(shown[i]->getDimensions().width, 300);
    }
    // The second argument of showCommonMessage picks the colour: 1 gives the first one here and 0
    // the second.
    EXPECT_EQ(shown[0]->getColor(), engine::Color3B(233, 217, 26));
    EXPECT_EQ(shown[1]->getColor(), engine::Color3B(255, 115, 11));
    auto bands = testing_support::findAllByType<engine::Sprite>(topLayer());
    std::size_t bandCount = 0;
    for (engine::Sprite* band : bands) {
        // A label is itself a sprite, so the search returns the texts as well, and they must be
        // skipped to count only the bands.
        if (dynamic_cast<engine::LabelTTF*>(band)) continue;
        ++bandCount;
        // Each band is stretched to 320 points wide and to the height of its text.
        EXPECT_FLOAT_EQ(band->getContentSize().width * band->getScaleX(), 320);
        EXPECT_FLOAT_EQ(band->getContentSize().height * band->getScaleY(), shown[0]->getContentSize().height);
    }
    EXPECT_EQ(bandCount, 3u);

    advance(1.0);
    // 80 points in two seconds is 40 per second, so the first message has gone from 150 to 190.
    EXPECT_NEAR(shown[0]->getPositionY(), 190, 1.5f) << "halfway up its 80-point rise";
    // Brings the total to just over two seconds, when both texts and bands must be gone.
    advance(1.05);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(topLayer()->getChildrenCount(), 1u) << "only the sequence layer is left";
}

TEST_F(RiLoTopLayerTest, TheTopLayerNeverTakesATouchAndKeepsTheSequenceLayerThroughRemoveUnuserLayer) {
    EXPECT_FALSE(testing_support::touchStateOf(topLayer()).registered);
    ASSERT_NE(sequences(), nullptr);
    EXPECT_EQ(sequences()->getParent(), topLayer());
    // A message is put on screen first, so the removal has something to take away besides the
    // layer it must keep.
    topLayer()->addShowPiao("gone soon", 0);
    step();
    topLayer()->removeUnuserLayer();
    ASSERT_EQ(topLayer()->getChildrenCount(), 1u);
    EXPECT_EQ(topLayer()->getChildren()[0], sequences());
}

TEST_F(RiLoTopLayerTest, ABallOfKindSixGetsNoEffectAndNoCallback) {
    // The fight flag is on, so a missing report can only come from the kind of ball, not from an
    // idle fight.
    GameData::getInstance()->fightRunning = true;
    TestBallView ball;
    const std::size_t before = sequences()->getPPNodeCount();
    topLayer()->showBallPyro(2, 3, 6, &ball, 0);
    step(30);
    EXPECT_EQ(sequences()->getPPNodeCount(), before);
    EXPECT_TRUE(ball.finishes.empty());
}

TEST_F(RiLoTopLayerTest, ABallWhoseSequenceIsMissingIsFinishedOnTheNextFrameOnlyWhileAFightRuns) {
    GameData* game = GameData::getInstance();
    game->fightRunning = true;
    TestBallView ball;
    // No sequence file is written for this kind, so there is nothing to play. The ball is still
    // told once, a frame later, so that a fight does not wait for an effect that never ends.
    topLayer()->showBallPyro(1, 1, 3, &ball, 0);
    EXPECT_TRUE(ball.finishes.empty()) << "never inside the call";
    step();
    EXPECT_EQ(ball.finishes, std::vector<int>{0});
    step(10);
    EXPECT_EQ(ball.finishes.size(), 1u);

    // The same call with the flag off: ten frames pass and no report comes.
    game->fightRunning = false;
    TestBallView idle;
    topLayer()->showBallPyro(1, 1, 3, &idle, 1);
    step(10);
    EXPECT_TRUE(idle.finishes.empty());
}

TEST_F(RiLoTopLayerTest, ABallIsToldWhenItsSequenceEndsAndNothingOnceTheBallIsGone) {
    GameData::getInstance()->fightRunning = true;
    // The last frame is 4, so ten steps run well past the end of the sequence.
    writeSequence("pyro/fight/ball2.pd", {0, 2, 4}, "pyro/fight/ball1");
    TestBallView ball;
    const std::size_t before = sequences()->getPPNodeCount();
    topLayer()->showBallPyro(2, 3, 2, &ball, 0);
    // One node is added during the call itself, before any frame has passed.
    EXPECT_EQ(sequences()->getPPNodeCount(), before + 1);
    step(10);
    EXPECT_EQ(ball.finishes, std::vector<int>{0});

    auto gone = std::make_unique<TestBallView>();
    topLayer()->showBallPyro(0, 0, 2, gone.get(), 0);
    // The ball dies while its sequence is still playing, so the layer must not keep using the raw
    // pointer it was given.
    gone.reset();
    step(10);  // the sequence completes with no ball to tell (the sanitizer build checks the access)
}

TEST_F(RiLoTopLayerTest, WithAPathTheBallIsToldAtFrameFiveAndThePathSequencePlaysBesideIt) {
    GameData::getInstance()->fightRunning = true;
    // The ball's own sequence lasts until frame 20, so a report around frame 5 cannot come from
    // its end.
    writeSequence("pyro/fight/ball4.pd", {0, 5, 20}, "pyro/fight/ball1");
    writeSequence("pyro/fight/path/ball_1_2_3.pd", {0, 20}, "pyro/fight/path/ball");
    TestBallView ball;
    const std::size_t before = sequences()->getPPNodeCount();
    topLayer()->showBallPyro(1, 2, 4, &ball, 1);
    // The last argument is 1 here, and two nodes start: the ball's sequence and the one along the
    // path.
    EXPECT_EQ(sequences()->getPPNodeCount(), before + 2);
    step(4);
    EXPECT_TRUE(ball.finishes.empty());
    // Four steps are too early and eight are enough, which brackets the report at frame five.
    step(4);
    EXPECT_EQ(ball.finishes, std::vector<int>{0});
    // Runs both sequences past their last frame, 20, to show that their end adds no second report.
    step(30);
    EXPECT_EQ(ball.finishes.size(), 1u) << "the completion tells the ball nothing more";
}
