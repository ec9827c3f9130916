#include "battle/HeroShowAction.h"

#include <gtest/gtest.h>

#include "battle/BallViewController.h"
#include "tests/support/EngineFixture.h"

namespace {

class ShowActionTest : public testing_support::EngineFixture {
protected:
    // Polls once a frame; the frames it took to report 1, or -1 within `maxSeconds`.
    int framesUntilFinished(HeroShowAction* action, double maxSeconds) {
        for (int frame = 1; frame <= static_cast<int>(maxSeconds / kFrame); ++frame) {
            clock().advance(kFrame);
            if (action->isFinish() == 1) return frame;
        }
        return -1;
    }
};

}  // namespace

TEST_F(ShowActionTest, LeavesFinishByDelayAndDurationOrTheirWatchdog) {
    struct Case {
        const char* name;
        int type;
        float delay, value;
        double seconds;  // when it should report done
    };
    for (const Case& c :
         {Case{"delay then pause", kShowDelay, 0.5f, 1.0f, 1.5},
          Case{"a leaf nobody reports", kShowAttack, 0, 0, 10.0 + kFrame},
          Case{"empty sequence", kShowSequence, 0, 0, 0}, Case{"empty combined", kShowCombined, 0, 0, 0}}) {
        SCOPED_TRACE(c.name);
        HeroShowAction* action = HeroShowAction::generateHeroAction(c.type, nullptr);
        action->delay = c.delay;
        action->value = c.value;
        action->startAction();
        const int frames = framesUntilFinished(action, 12);
        ASSERT_GT(frames, 0);
        EXPECT_NEAR(frames * kFrame, std::max(c.seconds, kFrame), 2.5 * kFrame);
    }
}

TEST_F(ShowActionTest, ASequenceRunsItsChildrenInTurn) {
    HeroShowAction* first = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    first->value = 0.2f;
    HeroShowAction* second = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
    second->value = 0.3f;
    HeroShowAction* sequence = HeroShowAction::generateSequenHeroShowAction(first, second, nullptr);
    EXPECT_EQ(first->parent, sequence);
    sequence->startAction();
    const int frames = framesUntilFinished(sequence, 2);
    EXPECT_NEAR(frames * kFrame, 0.5, 3 * kFrame);
    EXPECT_TRUE(first->finished);
    EXPECT_TRUE(second->finished);
}

TEST_F(ShowActionTest, ABallGroupWhoseBallNeverEndsIsLetGoAfterTenSeconds) {
    BallViewController* ball = BallViewController::create();
    ball->initWithType(2, 1, 1);
    HeroShowAction* group = HeroShowAction::generateHeroAction(kShowBallDis, nullptr);
    group->balls.reset(engine::Array::create());
    group->balls->addObject(ball);
    group->ballKind = 2;
    group->startAction();
    ball->dissolving = true;  // as if its effect never reported
    EXPECT_EQ(framesUntilFinished(group, 9.9), -1);
    EXPECT_GT(framesUntilFinished(group, 0.5), 0);
    EXPECT_FALSE(ball->dissolving);
    EXPECT_FALSE(ball->isVisible()) << "under no board key: hidden as removed";
}
