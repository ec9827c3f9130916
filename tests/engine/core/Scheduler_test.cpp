/*
 * Drives the director's scheduler frame by frame and checks when callbacks run, in what order, and
 * how long their targets live. Probes count their calls and run hooks that tests set, which lets a
 * test add or remove entries in the middle of a pass. Time moves only through the step calls, so
 * expected counts follow from frames times frame length. Tests that watch destruction drain the
 * pool first, which leaves the scheduler's reference as the one keeping a probe alive.
 */
#include "engine/core/Scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Object;
using engine::Retained;
using engine::Scheduler;

// A plain engine object (not a node) whose callbacks run whatever the test gives them.
class Probe : public Object {
public:
    // The probe comes back autoreleased: the pool's reference keeps it until a drain, and after
    // that it needs a Retained handle or a scheduler entry. The counter is optional and must
    // outlive the probe.
    static Probe* make(int* destroyed = nullptr) {
        auto* probe = new Probe();
        probe->destroyed = destroyed;
        probe->autorelease();
        return probe;
    }
    ~Probe() override {
        if (destroyed) ++*destroyed;
    }
    void tick(float dt) {
        ++calls;
        lastDt = dt;
        // The counter and dt are set before the hook runs, so a hook can test calls == 1 to act on
        // the first call alone.
        if (onTick) onTick(this);
        ++finishedCalls;  // touching the object after the hook: ASan reports it if the hook freed it
    }
    void other(float) {
        ++otherCalls;
        if (onOther) onOther(this);
    }
    void update(float dt) {
        ++updates;
        lastUpdateDt = dt;
        if (onUpdate) onUpdate(this);
    }

    int calls = 0;
    // Lags calls by one while the tick hook is running, and equals it again once tick has
    // returned.
    int finishedCalls = 0;
    int otherCalls = 0;
    int updates = 0;
    // Starts at -1, a value no test passes as a frame length, so a call with dt zero can be told
    // from no call.
    float lastDt = -1;
    float lastUpdateDt = -1;
    // Not owned; null when the test does not watch destruction.
    int* destroyed = nullptr;
    std::function<void(Probe*)> onTick;
    std::function<void(Probe*)> onOther;
    std::function<void(Probe*)> onUpdate;
};

// An entry is identified by selector and target together, so kTick on two probes makes two
// entries, and kTick and kOther on one probe make two as well.
const auto kTick = schedule_selector(Probe::tick);
const auto kOther = schedule_selector(Probe::other);
const auto kUpdate = schedule_selector(Probe::update);

class SchedulerTest : public testing_support::EngineFixture {
protected:
    Scheduler* scheduler() const { return director()->getScheduler(); }
};

TEST_F(SchedulerTest, SixtyFramesOfOneSixtiethFollowTheTimingRule) {
    std::vector<std::string> order;
    Retained<Probe> tenth(Probe::make());
    Retained<Probe> second(Probe::make());
    Retained<Probe> selfStop(Probe::make());
    Retained<Probe> twice(Probe::make());
    Retained<Probe> once(Probe::make());
    Retained<Probe> updates[3] = {Probe::make(), Probe::make(), Probe::make()};
    int frame = 0;
    int onceFrame = -1;

    // Scheduled out of priority order on purpose.
    const int priorities[3] = {1, -1, 0};
    for (int i = 0; i < 3; ++i) {
        int priority = priorities[i];
        // The priority is captured by value because the loop variable is gone by the time the hook
        // runs.
        updates[i]->onUpdate = [&order, priority](Probe*) { order.push_back(std::to_string(priority)); };
        scheduler()->scheduleUpdateForTarget(updates[i].get(), kUpdate, priority, false);
    }
    scheduler()->scheduleSelector(kTick, tenth.get(), 0.1f, false);
    scheduler()->scheduleSelector(kTick, second.get(), 1.0f, false);
    // Interval zero means due on the next frame, and the callback then removes its own entry while
    // it is running.
    selfStop->onTick = [this](Probe* p) { scheduler()->unscheduleSelector(kTick, p); };
    scheduler()->scheduleSelector(kTick, selfStop.get(), 0.0f, false);
    scheduler()->scheduleSelector(kTick, twice.get(), 0.1f, false);
    // Scheduling the same selector and target again adds no second entry, so the count below is 10
    // and not 20.
    scheduler()->scheduleSelector(kTick, twice.get(), 0.1f, false);
    once->onTick = [&](Probe*) { onceFrame = frame; };
    // Repeat count 0 with a 0.5 s delay gives a single call, on frame 0.5 * 60 = 30.
    scheduler()->scheduleSelector(kTick, once.get(), 0.0f, 0, 0.5f, false);

    // The hook of the one-shot probe reads this same variable by reference, so it must be the
    // outer frame and not a new loop variable.
    for (frame = 1; frame <= 60; ++frame) {
        order.clear();
        step();
        if (frame == 1) {
            EXPECT_EQ(order, (std::vector<std::string>{"-1", "0", "1"}));
        }
    }

    // Sixty frames make one second: ten intervals of 0.1 s, one of 1 s. Adding 1/60 repeatedly is
    // inexact, so the scheduler must not lose a call to rounding.
    EXPECT_EQ(tenth->calls, 10);
    EXPECT_EQ(second->calls, 1);
    for (auto& p : updates) EXPECT_EQ(p->updates, 60);
    EXPECT_EQ(selfStop->calls, 1);
    EXPECT_EQ(selfStop->finishedCalls, 1);
    EXPECT_EQ(twice->calls, 10);
    EXPECT_EQ(once->calls, 1);
    EXPECT_EQ(onceFrame, 30);
    // An entry that has used up its repeats removes itself.
    EXPECT_FALSE(scheduler()->isScheduled(kTick, once.get()));
}

struct TimingCase {
    const char* name;
    float interval;
    double dt;
    int steps;
    int expectedCalls;
};

void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the engine fixture with a test parameter; the fixture is not itself a TestWithParam, hence
// the separate interface.
class SchedulerTimingTest : public SchedulerTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SchedulerTimingTest, FiresAsOftenAsTheRuleSays) {
    const TimingCase& c = GetParam();
    Probe* probe = Probe::make();
    scheduler()->scheduleSelector(kTick, probe, c.interval, false);
    step(c.steps, c.dt);
    EXPECT_EQ(probe->calls, c.expectedCalls);
}

// In remainder_carried, 0.3 s is reached at step 3 and 0.05 is kept, so calls come at steps 3, 5,
// 8 and 10; dropping the remainder would give three calls. The two tolerance cases fall short by
// 0.00009 s and 0.0002 s, so the accepted shortfall lies between them.
INSTANTIATE_TEST_SUITE_P(Boundaries, SchedulerTimingTest,
                         ::testing::Values(TimingCase{"tenth_at_60fps", 0.1f, 1.0 / 60, 60, 10},
                                           TimingCase{"second_at_60fps", 1.0f, 1.0 / 60, 60, 1},
                                           TimingCase{"twentieth_at_60fps", 0.05f, 1.0 / 60, 60, 20},
                                           TimingCase{"every_frame", 0.0f, 1.0 / 60, 60, 60},
                                           TimingCase{"frame_interval_itself", 1.0f / 60, 1.0 / 60, 60, 60},
                                           TimingCase{"tenth_at_30fps", 0.1f, 1.0 / 30, 30, 10},
                                           TimingCase{"remainder_carried", 0.25f, 0.1, 10, 4},
                                           TimingCase{"within_tolerance_fires", 0.1f, 0.09991, 1, 1},
                                           TimingCase{"beyond_tolerance_waits", 0.1f, 0.0998, 1, 0},
                                           TimingCase{"once_per_step_on_long_frames", 0.1f, 0.5, 4, 4}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SchedulerTest, LongFrameCausesOneCatchUpCallNotABurst) {
    Probe* probe = Probe::make();
    scheduler()->scheduleSelector(kTick, probe, 0.1f, false);
    // Of the 0.45 s left after the call, one interval at most is kept. The callback still gets the
    // real 0.55 s and not the interval.
    step(1, 0.55);  // fires once, carries 0.1 at most
    EXPECT_EQ(probe->calls, 1);
    EXPECT_FLOAT_EQ(probe->lastDt, 0.55f);
    // 0.1 carried plus 0.01 is due and leaves 0.01; the step after that reaches just 0.02 and does
    // not fire.
    step(1, 0.01);  // the carried interval makes it due again
    EXPECT_EQ(probe->calls, 2);
    step(1, 0.01);
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(SchedulerTest, DelayThenIntervalThenRepeatCountEnds) {
    Probe* probe = Probe::make();
    std::vector<int> frames;
    int frame = 0;
    probe->onTick = [&](Probe*) { frames.push_back(frame); };
    // Repeat count 2 means three calls in all: the first after 0.5 s at frame 30, the others 0.1 s
    // or six frames apart. Running on to frame 90 would expose extra calls.
    scheduler()->scheduleSelector(kTick, probe, 0.1f, 2, 0.5f, false);
    for (frame = 1; frame <= 90; ++frame) step();
    EXPECT_EQ(frames, (std::vector<int>{30, 36, 42}));
    EXPECT_FALSE(scheduler()->isScheduled(kTick, probe));
}

TEST_F(SchedulerTest, ReschedulingOnlyChangesTheInterval) {
    Probe* probe = Probe::make();
    scheduler()->scheduleSelector(kTick, probe, 1.0f, false);
    step(3);  // 0.05 s elapsed stays
    scheduler()->scheduleSelector(kTick, probe, 0.1f, false);
    EXPECT_EQ(scheduler()->scheduledSelectorCount(), 1u);
    step(3);  // 0.1 s in all
    // Had rescheduling reset the elapsed time, just 0.05 s would have passed here and nothing
    // would have fired.
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(SchedulerTest, TargetIsRetainedWhileScheduledAndReleasedAfter) {
    int destroyed = 0;
    Probe* probe = Probe::make(&destroyed);
    scheduler()->scheduleSelector(kTick, probe, 0.1f, false);
    scheduler()->scheduleUpdateForTarget(probe, kUpdate, 0, false);
    EXPECT_EQ(probe->retainCount(), 2u);  // the pool's and the scheduler's, once for both entries
    drainPool();
    EXPECT_EQ(destroyed, 0);
    // The update entry remains, so the shared reference is kept; removing the last entry below
    // gives it back and destroys the probe.
    scheduler()->unscheduleSelector(kTick, probe);
    EXPECT_EQ(destroyed, 0);
    scheduler()->unscheduleUpdateForTarget(probe);
    EXPECT_EQ(destroyed, 1);
}

// Each case removes entries in the middle of a pass. The victim is owned by the scheduler alone,
// so calling it after its removal would be a use after free under ASan.
TEST_F(SchedulerTest, SelectorUnscheduledByAnEarlierOneIsNotCalled) {
    int destroyed = 0;
    Probe* killer = Probe::make();
    Probe* victim = Probe::make(&destroyed);
    // The killer is scheduled first so that it runs first, and its removal hits an entry that the
    // pass has not reached yet.
    scheduler()->scheduleSelector(kTick, killer, 0.0f, false);
    scheduler()->scheduleSelector(kTick, victim, 0.0f, false);
    drainPool();  // both now live only through the scheduler
    // Counted outside the victim, since the victim is gone by the time the result is checked.
    int victimCalls = 0;
    victim->onTick = [&](Probe*) { ++victimCalls; };
    killer->onTick = [&](Probe*) { scheduler()->unscheduleAllForTarget(victim); };
    step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(killer->calls, 1);
}

TEST_F(SchedulerTest, UpdateRemovingLaterTimersAndUpdatesSkipsThem) {
    int destroyed = 0;
    Retained<Probe> killer(Probe::make());
    Probe* victim = Probe::make(&destroyed);
    // Priority -5 runs ahead of 5, so the victim loses its update and both selectors before its
    // own update is due.
    scheduler()->scheduleUpdateForTarget(killer.get(), kUpdate, -5, false);
    scheduler()->scheduleUpdateForTarget(victim, kUpdate, 5, false);
    scheduler()->scheduleSelector(kTick, victim, 0.0f, false);
    scheduler()->scheduleSelector(kOther, victim, 0.0f, false);
    drainPool();
    killer->onUpdate = [&](Probe*) {
        scheduler()->unscheduleAllForTarget(victim);
        // The removal may have destroyed the victim, so the pointer is cleared and not left
        // dangling.
        victim = nullptr;
    };
    step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(killer->updates, 1);
}

TEST_F(SchedulerTest, SelfUnschedulingTargetFinishesItsCall) {
    int destroyed = 0;
    Probe* probe = Probe::make(&destroyed);
    scheduler()->scheduleSelector(kTick, probe, 0.0f, false);
    drainPool();
    // Stays -1 if the hook never runs. The first run reads 0, because tick raises finishedCalls
    // after the hook; a second run would read 1.
    int finishedBeforeDestruction = -1;
    probe->onTick = [&](Probe* p) {
        scheduler()->unscheduleSelector(kTick, p);
        EXPECT_EQ(destroyed, 0);  // still alive inside its own call
        finishedBeforeDestruction = p->finishedCalls;
    };
    // The two extra frames would show a call made after the entry was removed.
    step(3);
    EXPECT_EQ(finishedBeforeDestruction, 0);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(SchedulerTest, UnscheduleAllDuringAPassStopsEverythingLeft) {
    Retained<Probe> first(Probe::make());
    Retained<Probe> second(Probe::make());
    scheduler()->scheduleSelector(kTick, first.get(), 0.0f, false);
    scheduler()->scheduleSelector(kTick, second.get(), 0.0f, false);
    first->onTick = [&](Probe*) { scheduler()->unscheduleAll(); };
    // The second step shows that the cleared scheduler stays empty and does not pick the second
    // probe up a frame later.
    step(2);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(scheduler()->scheduledSelectorCount(), 0u);
}

TEST_F(SchedulerTest, AddedDuringAPassStartsNextFrame) {
    Retained<Probe> adder(Probe::make());
    Retained<Probe> added(Probe::make());
    adder->onTick = [&](Probe* p) {
        // Adds the entries once, on the first frame; later calls would otherwise schedule them
        // over again.
        if (p->calls == 1) {
            scheduler()->scheduleSelector(kTick, added.get(), 0.0f, false);
            // Even a priority ahead of the others does not bring a new update into the pass that
            // is running.
            scheduler()->scheduleUpdateForTarget(added.get(), kUpdate, -100, false);
        }
    };
    scheduler()->scheduleSelector(kTick, adder.get(), 0.0f, false);
    step();
    EXPECT_EQ(added->calls, 0);
    EXPECT_EQ(added->updates, 0);
    step();
    EXPECT_EQ(added->calls, 1);
    EXPECT_EQ(added->updates, 1);
}

TEST_F(SchedulerTest, RescheduledAfterRemovalInTheSamePassStartsAfresh) {
    Retained<Probe> probe(Probe::make());
    probe->onTick = [&](Probe* p) {
        if (p->calls == 1) {
            scheduler()->unscheduleSelector(kTick, p);
            // The removal came first, so this makes a new entry with no elapsed time, unlike
            // rescheduling an entry that is still live.
            scheduler()->scheduleSelector(kTick, p, 0.1f, false);
        }
    };
    scheduler()->scheduleSelector(kTick, probe.get(), 0.0f, false);
    // Frame 1 makes the first call. Frames 2 to 6 add 5/60 = 0.083 s, short of 0.1, so the second
    // call waits for frame 7.
    step(6);  // frame 1, then 0.1 s later
    EXPECT_EQ(probe->calls, 1);
    step();
    EXPECT_EQ(probe->calls, 2);
}

TEST_F(SchedulerTest, PausedTargetNeitherRunsNorAdvances) {
    Retained<Probe> probe(Probe::make());
    scheduler()->scheduleSelector(kTick, probe.get(), 0.1f, false);
    scheduler()->scheduleUpdateForTarget(probe.get(), kUpdate, 0, false);
    step(3);
    scheduler()->pauseTarget(probe.get());
    EXPECT_TRUE(scheduler()->isTargetPaused(probe.get()));
    // Half a second would mean five calls if paused time counted.
    step(30);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(probe->updates, 3);
    scheduler()->resumeTarget(probe.get());
    step(3);  // the 0.05 s from before the pause plus 0.05 s
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(SchedulerTest, ScheduledPausedStaysQuietUntilResumed) {
    Retained<Probe> probe(Probe::make());
    // The last argument schedules the target paused: without it the zero interval would fire on
    // the first step.
    scheduler()->scheduleSelector(kTick, probe.get(), 0.0f, true);
    step(2);
    EXPECT_EQ(probe->calls, 0);
    scheduler()->resumeTarget(probe.get());
    step();
    EXPECT_EQ(probe->calls, 1);
}

TEST_F(SchedulerTest, DirectorPauseGivesDtZero) {
    Retained<Probe> probe(Probe::make());
    scheduler()->scheduleSelector(kTick, probe.get(), 0.1f, false);
    scheduler()->scheduleUpdateForTarget(probe.get(), kUpdate, 0, false);
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    // Pausing the director is unlike pausing a target: updates go on once per frame, but with dt
    // zero, so the timer gains nothing.
    step(30);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_EQ(probe->updates, 30);
    EXPECT_EQ(probe->lastUpdateDt, 0.0f);
    director()->resume();
    // Six frames are one full interval, counted from zero, so the thirty paused frames left no
    // time behind.
    step(6);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_FLOAT_EQ(probe->lastUpdateDt, 1.0f / 60);
}

TEST_F(SchedulerTest, CountsLiveEntries) {
    Retained<Probe> a(Probe::make());
    Retained<Probe> b(Probe::make());
    scheduler()->scheduleSelector(kTick, a.get(), 0.1f, false);
    scheduler()->scheduleSelector(kOther, a.get(), 0.1f, false);
    scheduler()->scheduleUpdateForTarget(b.get(), kUpdate, 0, false);
    scheduler()->scheduleUpdateForTarget(b.get(), kUpdate, 3, false);  // one update per target
    // Two selectors of one target and one update; updates count as entries too.
    EXPECT_EQ(scheduler()->scheduledSelectorCount(), 3u);
    scheduler()->unscheduleAllForTarget(a.get());
    EXPECT_EQ(scheduler()->scheduledSelectorCount(), 1u);
}

}  // namespace
