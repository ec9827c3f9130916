/*
 * Checks that a virtual clock moves only by positive steps, that wall time splits into whole
 * seconds plus microseconds below one million, and that an installed clock is the one Clock::get()
 * returns. The installed clock is shared by the whole process, so the fixture removes it after
 * each test to keep a virtual time from leaking into the next.
 */
#include "engine/base/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Clock;
using engine::VirtualClock;

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::install(nullptr); }
};

TEST_F(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
    VirtualClock clock(1700000000.25);
    EXPECT_EQ(clock.monotonicSeconds(), 0.0);
    EXPECT_EQ(clock.wallTime().seconds, 1700000000);
    EXPECT_EQ(clock.wallTime().microseconds, 250000);

    // 1.5 and the starting fraction .25 are exact in binary, so exact comparison works:
    // 1700000000.25 + 1.5 = 1700000001.75, which splits into 1700000001 s and 750000 microseconds.
    clock.advance(1.5);
    clock.advance(-3);  // never goes back
    clock.advance(0);
    EXPECT_EQ(clock.monotonicSeconds(), 1.5);
    EXPECT_EQ(clock.wallTime().seconds, 1700000001);
    EXPECT_EQ(clock.wallTime().microseconds, 750000);
    EXPECT_EQ(clock.wallMilliseconds(), 1700000001750);
    EXPECT_DOUBLE_EQ(clock.wallSeconds(), 1700000001.75);
}

TEST_F(ClockTest, MicrosecondsStayBelowOneSecond) {
    // A fraction that rounds up to a whole second carries into the seconds.
    VirtualClock clock(1700000000.9999996);
    // The fraction is a little over 999999.5 microseconds, so rounding gives 1000000, which has to
    // become one more second and 0 microseconds.
    EXPECT_EQ(clock.wallTime().seconds, 1700000001);
    EXPECT_EQ(clock.wallTime().microseconds, 0);
    for (double step : {1.0 / 60, 0.1, 0.3333333}) {
        clock.advance(step);
        EXPECT_GE(clock.wallTime().microseconds, 0);
        EXPECT_LT(clock.wallTime().microseconds, 1000000);
    }
}

TEST_F(ClockTest, InstalledClockIsTheOneEveryoneReadsUntilRemoved) {
    auto virtualClock = std::make_shared<VirtualClock>(1000.0);
    Clock::install(virtualClock);
    EXPECT_EQ(Clock::get().wallTime().seconds, 1000);
    virtualClock->advance(2);
    EXPECT_EQ(Clock::get().monotonicSeconds(), 2.0);

    Clock::install(nullptr);  // back to the system clock: the real date, far past the virtual one
    EXPECT_GT(Clock::get().wallTime().seconds, 1600000000);
    // Equality is allowed because two quick reads may give the same value; only a step backwards
    // fails.
    double first = Clock::get().monotonicSeconds();
    EXPECT_GE(Clock::get().monotonicSeconds(), first);
}

}  // namespace
