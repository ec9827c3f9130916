#include "util/QFTimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "tests/support/EngineFixture.h"

namespace {

class QFTimerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        timer_ = QFTimer::create();
        timer_->retain();
        engine::AutoreleasePool::getInstance().drain();
        timer_->start();
    }
    void TearDown() override {
        timer_->stop();
        timer_->release();
        EngineFixture::TearDown();
    }
    // One second of the scheduler, by hand.
    void tick() {
        ++ticks_;
        engine::Director::getInstance()->getScheduler()->update(1.0f);
    }
    QFTimer* timer_ = nullptr;
    int ticks_ = 0;
};

TEST_F(QFTimerTest, FiresEveryIntervalForItsRepeats) {
    std::vector<int> fired;
    timer_->timer([&] { fired.push_back(ticks_); }, 3, 2, 7);
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_EQ(fired, (std::vector<int>{3, 6}));
    EXPECT_EQ(timer_->timerCount(), 0u);
}

TEST_F(QFTimerTest, NegativeRepeatFiresUntilRemoved) {
    std::vector<int> fired;
    timer_->timer([&] { fired.push_back(ticks_); }, 3, -1, 7);
    for (int i = 0; i < 9; ++i) tick();
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9}));
    timer_->remove(7);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(QFTimerTest, TimerAddedByAFiringFunctionStartsOnTheNextTick) {
    std::vector<int> late;
    timer_->timer([&] { timer_->timer([&] { late.push_back(ticks_); }, 1, 1, 2); }, 1, 1, 1);
    tick();  // the first fires and adds the second, which is not counted yet
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(timer_->timerCount(2), 1u);
    tick();
    EXPECT_EQ(late, (std::vector<int>{2}));
}

TEST_F(QFTimerTest, ItemsSharingAnIdAllFireAndGoTogether) {
    int a = 0, b = 0;
    timer_->timer([&] { ++a; }, 1, -1, 0);
    timer_->timer([&] { ++b; }, 2, -1, 0);
    EXPECT_EQ(timer_->timerCount(0), 2u);
    tick();
    tick();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    timer_->remove(0);
    EXPECT_EQ(timer_->timerCount(), 0u);
}

TEST_F(QFTimerTest, IntervalZeroFiresEveryTickAndStopUnschedules) {
    int count = 0;
    timer_->timer([&] { ++count; }, 0, 3, 1);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(count, 3);

    timer_->timer([&] { ++count; }, 1, -1, 1);
    timer_->stop();
    EXPECT_FALSE(timer_->isStarted());
    EXPECT_EQ(timer_->timerCount(), 0u);
    timer_->timer([&] { ++count; }, 1, -1, 1);
    tick();
    EXPECT_EQ(count, 3);  // no longer scheduled
}

TEST_F(QFTimerTest, ResetKeepsTheScheduleAndTickFollowsTheOwnersInterval) {
    int count = 0;
    timer_->timer([&] { ++count; }, 1, -1, 1);
    timer_->reset();
    timer_->timer([&] { ++count; }, 1, -1, 2);
    tick();
    EXPECT_EQ(count, 1);

    QFTimer* fast = QFTimer::create(0.1f);
    fast->retain();
    int fastCount = 0;
    fast->timer([&] { ++fastCount; }, 1, -1, 0);
    fast->start();
    fast->start();  // a second start changes nothing
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    for (int i = 0; i < 6; ++i) scheduler->update(1.0f / 60.0f);  // 0.1 s
    EXPECT_EQ(fastCount, 1);
    fast->stop();
    fast->release();
}

TEST_F(QFTimerTest, AFunctionThatStopsAndReleasesTheTimerEndsThePass) {
    // The owner drops its timer from inside a due function: the items collected behind it must not
    // run, and the timer must outlive the pass (ASan reports a use after free otherwise).
    QFTimer* owned = QFTimer::create();
    owned->retain();
    drainPool();
    owned->start();
    std::vector<int> called;
    owned->timer([&] {
        called.push_back(1);
        owned->stop();
        owned->release();
        owned = nullptr;
    }, 1, 1, 1);
    owned->timer([&] { called.push_back(2); }, 1, 1, 2);
    const long before = engine::Object::liveObjectCount();
    owned->update();  // directly: no scheduler pass retains it
    EXPECT_EQ(called, (std::vector<int>{1}));
    EXPECT_EQ(engine::Object::liveObjectCount(), before - 1);  // gone once the pass ended

    // A stop with nothing released ends the pass the same way; a later start runs new items.
    std::vector<int> second;
    timer_->timer([&] { second.push_back(1); timer_->stop(); }, 1, 1, 1);
    timer_->timer([&] { second.push_back(2); }, 1, 1, 2);
    tick();
    EXPECT_EQ(second, (std::vector<int>{1}));
    timer_->start();
    timer_->timer([&] { second.push_back(3); }, 1, 1, 3);
    tick();
    EXPECT_EQ(second, (std::vector<int>{1, 3}));
}

}  // namespace
