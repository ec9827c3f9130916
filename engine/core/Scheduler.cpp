/*
 * Calls selectors on retained objects, once per frame or at an interval, in a pass run by
 * update(). A live entry sits both in a flat vector, which sets the calling order, and in its
 * target's record, which answers lookups and owns the single retain on the target. Unscheduling
 * marks the entry dead and takes it out of the record at once, while the vectors are compacted
 * only at the end of a pass, so their indices hold while callbacks run. The raw target pointer in
 * an entry may be used only while the entry is alive.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
}

// Finds or creates the target's record. The paused flag counts only for a new record, so
// scheduling more on a paused target leaves it paused. Callers must add a timer or an update
// straight away, because an empty record would go on holding its retain. The returned reference
// survives later insertions into the map, but not the erasure of this record.
Scheduler::TargetRecord& Scheduler::recordFor(Object* target, bool paused) {
    auto found = targets_.find(target);
    if (found != targets_.end()) return found->second;
    target->retain();  // kept alive while anything of it is scheduled
    TargetRecord& record = targets_[target];
    record.paused = paused;
    return record;
}

// Gives back the retain taken by recordFor once neither timers nor an update are left. Callers do
// this last, since afterwards the record, and perhaps the target too, no longer exists.
void Scheduler::dropRecordIfEmpty(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    if (!found->second.timers.empty() || found->second.update) return;
    targets_.erase(found);
    // May destroy the target, whose destructor may call back in: the record is already gone.
    target->release();
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Object* target, float interval, unsigned repeat,
                                 float delay, bool paused) {
    if (!selector || !target) return;
    TargetRecord& record = recordFor(target, paused);
    for (auto& timer : record.timers) {
        if (timer->selector == selector) {
            // Elapsed time, repeat count and delay carry on unchanged. Going from 1 s to 0.2 s
            // with 0.5 s already elapsed makes the timer due on its next step.
            timer->interval = std::max(0.0f, interval);
            return;
        }
    }
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->selector = selector;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    // The delay replaces the first interval instead of adding to it: delay 2 and interval 0.5 call
    // at about 2, 2.5 and 3 s. Without a delay the first call comes after one full interval.
    timer->waitingForDelay = delay > 0;
    record.timers.push_back(timer);
    timers_.push_back(timer);  // past the end of a running pass, so it starts next frame
}

void Scheduler::scheduleUpdateForTarget(Object* target, SEL_SCHEDULE selector, int priority, bool paused) {
    if (!selector || !target) return;
    TargetRecord& record = recordFor(target, paused);
    if (record.update) return;
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->selector = selector;
    entry->priority = priority;
    record.update = entry;
    // Inserting by priority in the middle of a pass would shift the entries under the running
    // index, so one would be called twice; the new entry waits until the pass is over.
    if (updating_)
        pendingUpdates_.push_back(entry);
    else
        insertUpdate(entry);
}

void Scheduler::insertUpdate(const std::shared_ptr<UpdateEntry>& entry) {
    // The upper bound places a new entry behind its equals: priority 0 added to 0, 0, 5 goes in at
    // index 2.
    auto at = std::upper_bound(
        updates_.begin(), updates_.end(), entry->priority,
        [](int priority, const std::shared_ptr<UpdateEntry>& other) { return priority < other->priority; });
    updates_.insert(at, entry);
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    auto& timers = found->second.timers;
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if ((*it)->selector == selector) {
            (*it)->alive = false;
            timers.erase(it);
            dirty_ = true;
            // This may erase the record that owns the timers vector, so the loop must not continue
            // after it.
            dropRecordIfEmpty(target);
            return;
        }
    }
}

void Scheduler::unscheduleUpdateForTarget(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end() || !found->second.update) return;
    found->second.update->alive = false;
    found->second.update.reset();
    dirty_ = true;
    dropRecordIfEmpty(target);
}

void Scheduler::unscheduleAllForTarget(Object* target) {
    auto found = targets_.find(target);
    if (found == targets_.end()) return;
    for (auto& timer : found->second.timers) timer->alive = false;
    found->second.timers.clear();
    if (found->second.update) found->second.update->alive = false;
    found->second.update.reset();
    dirty_ = true;
    dropRecordIfEmpty(target);
}

void Scheduler::unscheduleAll() {
    // Releasing may destroy targets that call back in; by then nothing is left to find.
    std::unordered_map<Object*, TargetRecord> records;
    records.swap(targets_);
    for (auto& timer : timers_) timer->alive = false;
    for (auto& entry : updates_) entry->alive = false;
    for (auto& entry : pendingUpdates_) entry->alive = false;
    // The vectors keep their dead entries because this may be called from inside a pass; the flag
    // has the next compact() remove them.
    dirty_ = true;
    for (auto& pair : records) pair.first->release();
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Object* target) const {
    auto found = targets_.find(target);
    if (found == targets_.end()) return false;
    for (const auto& timer : found->second.timers)
        if (timer->selector == selector) return true;
    return false;
}

bool Scheduler::hasUpdate(Object* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second.update != nullptr;
}

void Scheduler::pauseTarget(Object* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second.paused = true;
}

void Scheduler::resumeTarget(Object* target) {
    auto found = targets_.find(target);
    if (found != targets_.end()) found->second.paused = false;
}

bool Scheduler::isTargetPaused(Object* target) const {
    auto found = targets_.find(target);
    return found != targets_.end() && found->second.paused;
}

std::size_t Scheduler::scheduledSelectorCount() const {
    std::size_t count = 0;
    for (const auto& pair : targets_) count += pair.second.timers.size() + (pair.second.update ? 1 : 0);
    return count;
}

void Scheduler::call(Object* target, SEL_SCHEDULE selector, float dt) {
    // The callback may unschedule or remove its own target: it stays alive until the call returns.
    Retained<Object> keep(target);
    (target->*selector)(dt);
}

void Scheduler::tickTimer(const std::shared_ptr<Timer>& timer, double dt) {
    timer->elapsed += dt;
    // Only the first call is measured against the delay; the calls after it use the interval.
    double due = timer->waitingForDelay ? timer->delay : timer->interval;
    if (timer->elapsed + kTolerance < due) return;

    // Saved before the carry-over changes the timer, as the callback receives the full time. With
    // interval 0.1, a step of 0.35 s calls once with 0.35 and cuts the remaining 0.25 to 0.1, so
    // the next step calls again.
    double elapsed = timer->elapsed;
    timer->waitingForDelay = false;
    // Carry what is left over, but never more than one interval: at most one catch-up call.
    timer->elapsed = std::min(elapsed - due, timer->interval);
    if (timer->interval == 0) timer->elapsed = 0;

    call(timer->target, timer->selector, static_cast<float>(elapsed));
    // The callback may have unscheduled this timer and scheduled the same selector anew;
    // unscheduling by selector below would then hit the replacement.
    if (!timer->alive || timer->repeat == kRepeatForever) return;
    // The count goes up after each call, so repeat 2 ends the timer after its third call, when 3 >
    // 2.
    if (++timer->fired > timer->repeat) unscheduleSelector(timer->selector, timer->target);
}

void Scheduler::update(float dt) {
    if (updating_) return;  // a callback driving the scheduler again would run entries twice
    updating_ = true;
    const double step = dt;

    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        std::shared_ptr<UpdateEntry> entry = updates_[i];
        if (!entry->alive || isTargetPaused(entry->target)) continue;
        call(entry->target, entry->selector, dt);
    }

    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        // A copy of the pointer, since a callback that schedules a selector can make timers_
        // reallocate.
        std::shared_ptr<Timer> timer = timers_[i];
        if (!timer->alive || isTargetPaused(timer->target)) continue;
        tickTimer(timer, step);
    }

    updating_ = false;
    // An update that was scheduled and unscheduled within the same pass is dead by now and never
    // enters the list.
    for (auto& entry : pendingUpdates_)
        if (entry->alive) insertUpdate(entry);
    pendingUpdates_.clear();
    if (dirty_) compact();
}

void Scheduler::compact() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const auto& e) { return !e->alive; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->alive; }),
                  timers_.end());
    dirty_ = false;
}

}  // namespace engine
