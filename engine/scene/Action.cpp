/*
 * Binds actions to their target and keeps the clock of the finite ones: step() adds up the time
 * and hands the total, not the increment, to advanceTo().
 */
#include "engine/scene/Action.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"

namespace engine {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void FiniteTimeAction::step(float dt) {
    if (done_ || !target_) return;
    elapsed_ += static_cast<double>(dt);
    advanceTo(elapsed_);
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    log(LogLevel::Warning, "action: this action has no reverse");
    return nullptr;
}

void FiniteTimeAction::setDuration(float duration) {
    // NaN, infinite and negative durations become 0.
    duration_ = (std::isfinite(duration) && duration > 0) ? static_cast<double>(duration) : 0.0;
}

bool FiniteTimeAction::reachesEnd(double time, double duration) {
    return time >= duration - Scheduler::kTolerance;
}

float FiniteTimeAction::progressAt(double time, double duration) {
    // Comes before the division, so a duration of 0 gives 1 instead of dividing by zero.
    if (reachesEnd(time, duration)) return 1.0f;
    if (time <= Scheduler::kTolerance) return 0.0f;
    return static_cast<float>(time / duration);
}

}  // namespace engine
