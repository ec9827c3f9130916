#pragma once

#include <climits>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Selectors.h"

namespace engine {

// Per-frame updates and interval callbacks on any engine object.
//
// Timing rule: time counts in double and an interval counts as reached when the elapsed time is
// within 1e-4 s of it, so six steps of 1/60 s reach 0.1 s. A selector fires at most once per step
// and carries the remainder over, capped at one interval, so a long frame causes one catch-up call,
// not a burst.
//
// Lifetime and iteration: a target is retained while it has anything scheduled and during each
// call. A selector unscheduled during a pass (by itself or by another callback) is not called
// afterwards; one scheduled during a pass starts with the next frame. Per-frame updates run first,
// lower priority first (equal priorities in scheduling order), then interval selectors in
// scheduling order.
class Scheduler : public Object {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;
    static constexpr double kTolerance = 1e-4;

    Scheduler();
    ~Scheduler() override;

    // interval 0 calls it every frame. Scheduling an already scheduled selector only changes its
    // interval. `repeat` extra calls after the first (kRepeatForever: no end); `delay` before the
    // first call. `paused` applies when the target has nothing scheduled yet.
    void scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, unsigned repeat, float delay,
                          bool paused);
    // One per-frame update per target; scheduling again changes nothing.
    void scheduleUpdateForTarget(Object* target, SEL_SCHEDULE selector, int priority, bool paused);

    void unscheduleSelector(SEL_SCHEDULE selector, Object* target);
    void unscheduleUpdateForTarget(Object* target);
    void unscheduleAllForTarget(Object* target);
    void unscheduleAll();

    bool isScheduled(SEL_SCHEDULE selector, Object* target) const;
    bool hasUpdate(Object* target) const;

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;

    // One pass; the director calls it once per frame.
    void update(float dt);

    // Live interval selectors plus per-frame updates (the host prints it).
    std::size_t scheduledSelectorCount() const;

private:
    struct Timer {
        Object* target = nullptr;
        SEL_SCHEDULE selector = nullptr;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        unsigned repeat = kRepeatForever;
        unsigned fired = 0;
        bool waitingForDelay = false;
        bool alive = true;
    };
    struct UpdateEntry {
        Object* target = nullptr;
        SEL_SCHEDULE selector = nullptr;
        int priority = 0;
        bool alive = true;
    };
    struct TargetRecord {
        bool paused = false;
        std::vector<std::shared_ptr<Timer>> timers;
        std::shared_ptr<UpdateEntry> update;
    };

    TargetRecord& recordFor(Object* target, bool paused);
    void dropRecordIfEmpty(Object* target);
    void insertUpdate(const std::shared_ptr<UpdateEntry>& entry);
    void tickTimer(const std::shared_ptr<Timer>& timer, double dt);
    void call(Object* target, SEL_SCHEDULE selector, float dt);
    void compact();

    std::unordered_map<Object*, TargetRecord> targets_;
    std::vector<std::shared_ptr<UpdateEntry>> updates_;         // by priority, then arrival
    std::vector<std::shared_ptr<Timer>> timers_;                // by arrival
    std::vector<std::shared_ptr<UpdateEntry>> pendingUpdates_;  // scheduled during a pass
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace engine
