/*
 * Keeps a list of holds and switches the dispatcher off while the list is not empty. Adding and
 * releasing both end in changed(), which compares the list with its earlier state, sets the
 * dispatch switch and starts or stops the per-frame check. That check ends holds by id through
 * releaseHold, so a timed-out hold takes the same path as a released one.
 */
#include "engine/core/TouchHolds.h"

#include <algorithm>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {

TouchHolds::TouchHolds(TouchDispatcher* dispatcher, Scheduler* scheduler)
    : dispatcher_(dispatcher), scheduler_(scheduler) {}

TouchHolds::~TouchHolds() = default;

TouchHolds::HoldId TouchHolds::hold(Node* owner, float maxSeconds, const std::string& reason) {
    // Taken before the list changes, since changed() needs the old state to see whether the first
    // hold began.
    const bool wasHeld = isHeld();
    Hold entry;
    entry.id = nextId_++;
    entry.owner = owner;
    entry.hasOwner = owner != nullptr;
    // A negative maxSeconds counts as 0, so the next check ends the hold. At clock 100 with
    // maxSeconds 2.5 the deadline is 102.5.
    entry.deadline = Clock::get().monotonicSeconds() + std::max(0.0f, maxSeconds);
    entry.reason = reason;
    holds_.push_back(std::move(entry));
    changed(wasHeld);
    return holds_.back().id;
}

bool TouchHolds::isHolding(HoldId id) const {
    return std::any_of(holds_.begin(), holds_.end(), [id](const Hold& h) { return h.id == id; });
}

void TouchHolds::releaseHold(HoldId id) {
    const bool wasHeld = isHeld();
    // Moved out first: dropping an owner may free it, and its destructor may release again.
    std::vector<Hold> gone;
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (it->id == id) {
            gone.push_back(std::move(*it));
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    if (!gone.empty()) changed(wasHeld);
}

void TouchHolds::releaseOwner(const Node* owner) {
    if (!owner) return;
    const bool wasHeld = isHeld();
    std::vector<Hold> gone;
    for (auto it = holds_.begin(); it != holds_.end();) {
        // Compared by address; the hold retains its owner, so that address cannot pass to another
        // node meanwhile.
        if (it->owner.get() == owner) {
            gone.push_back(std::move(*it));
            it = holds_.erase(it);
        } else {
            ++it;
        }
    }
    if (!gone.empty()) changed(wasHeld);
}

void TouchHolds::releaseAll() {
    std::vector<Hold> gone;
    // The swap empties holds_ before any owner is dropped; passing true makes changed() switch
    // dispatch on even if the list was already empty.
    gone.swap(holds_);
    changed(true);
}

void TouchHolds::check(float) {
    const double now = Clock::get().monotonicSeconds();
    // Ids are collected first because releaseHold erases from holds_, which would break the loop
    // over it.
    std::vector<HoldId> ended;
    for (const Hold& h : holds_) {
        if (h.hasOwner && !h.owner->isRunning()) {
            ended.push_back(h.id);
        } else if (now >= h.deadline) {
            log(LogLevel::Warning, "touch hold%s%s ran out: touches back on", h.reason.empty() ? "" : " ",
                h.reason.c_str());
            ended.push_back(h.id);
        }
    }
    for (HoldId id : ended) releaseHold(id);
}

// Dispatch follows the holds; the check runs only while there is something to check.
void TouchHolds::changed(bool wasHeld) {
    // The switch is left alone only when holds existed before and still do, as when a second hold
    // is added or one of two ends.
    if (isHeld() != wasHeld || !isHeld()) dispatcher_->setDispatchEvents(!isHeld());
    Scheduler* scheduler = scheduler_;
    if (isHeld() && !scheduled_) {
        scheduler->scheduleSelector(schedule_selector(TouchHolds::check), this, 0, false);
        scheduled_ = true;
    } else if (!isHeld() && scheduled_) {
        scheduler->unscheduleSelector(schedule_selector(TouchHolds::check), this);
        scheduled_ = false;
    }
}

}  // namespace engine
