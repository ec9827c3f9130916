#pragma once

#include "engine/base/Object.h"

namespace engine {

class Node;

// Something that changes a node over time, run by the action manager (`Node::runAction`).
//
// Timing rule (the scheduler's): time counts in double and an action counts as finished when its
// elapsed time is within `Scheduler::kTolerance` of its duration; it then sets exactly its end
// value. A 0.25 s move stepped by 1/60 s therefore lands on its end point in step 15.
//
// An action runs on one target at a time; the manager refuses to start one that is running.
class Action : public Object {
public:
    static constexpr int kInvalidTag = -1;

    ~Action() override;

    // Binds the action to its target and resets its progress.
    virtual void startWithTarget(Node* target);
    // Detaches from the target; an action stopped during its own step goes no further.
    virtual void stop();
    // Advances by dt seconds (the action manager calls it once per frame).
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    bool isRunning() const { return target_ != nullptr; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    // Not retained: the action manager retains the target while the action runs.
    Node* target_ = nullptr;

private:
    int tag_ = kInvalidTag;
};

// An action with a duration (0 for instant ones), which sequences, spawns and repeats can combine.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return static_cast<float>(duration_); }
    double getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

    // Shows the action at `time` seconds after its start (clamped to the end). Composite actions
    // drive their children through it, so every child ends on the shared timing rule.
    virtual void advanceTo(double time) = 0;

    // The opposite action as a new autoreleased one; null (with a log line) for actions that have
    // no opposite, such as the absolute ones (MoveTo, ScaleTo, ...).
    virtual FiniteTimeAction* reverse() const;

    // True when `time` counts as the end of `duration` under the timing rule.
    static bool reachesEnd(double time, double duration);
    // Progress in [0, 1] at `time`; exactly 0 near the start and exactly 1 at the end.
    static float progressAt(double time, double duration);

protected:
    FiniteTimeAction() = default;
    void setDuration(float duration);
    void markDone() { done_ = true; }

    double duration_ = 0;

private:
    double elapsed_ = 0;
    bool done_ = false;
};

}  // namespace engine
