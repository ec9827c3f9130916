/*
 * Implements the actions that last for a time, and the ones that combine others. A simple action
 * records its start values in startWithTarget(), then advanceTo() turns the elapsed time into a
 * progress from 0 to 1 and update() sets the value for it. Sequence, Spawn and Repeat override
 * advanceTo() to start, drive and stop their children, giving each its own local time.
 * RepeatForever has no end and so works from step() directly. A child may stop the whole action
 * from a callback, which clears target_, so the composites test it after driving a child.
 */
#include "engine/scene/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

namespace {

// Exactly `to` at the end, so no rounding is left over when an action finishes.
float lerp(float from, float to, float t) {
    return t >= 1.0f ? to : from + (to - from) * t;
}

Point lerp(const Point& from, const Point& to, float t) {
    return t >= 1.0f ? to : Point(lerp(from.x, to.x, t), lerp(from.y, to.y, t));
}

// Cubic Bezier coordinate; at t = 1 every term but the last is 0, so the end point is exact.
float bezierAt(float a, float b, float c, float d, float t) {
    // The weights at t = 0.5 are 1/8, 3/8, 3/8 and 1/8, which add up to 1.
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

// Reverses every action of the list; empty when one of them has no reverse.
std::vector<FiniteTimeAction*> reverseAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* action : actions) {
        FiniteTimeAction* r = action->reverse();
        if (!r) return {};
        reversed.push_back(r);
    }
    return reversed;
}

}  // namespace

// --- ActionInterval ---

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    return true;
}

void ActionInterval::advanceTo(double time) {
    float t = progressAt(time, duration_);
    // A plain comparison will do, because progressAt() returns exactly 1 at the end. An action of
    // duration 0 gets there on its first call.
    if (t >= 1.0f) markDone();
    update(t);
}

// --- lists ---

bool detail::retainActionList(const std::vector<FiniteTimeAction*>& actions, const char* what) {
    if (actions.empty()) {
        log(LogLevel::Error, "%s: no actions", what);
        return false;
    }
    // The whole list is checked before anything is retained, so a refused list leaves no reference
    // behind to release.
    for (FiniteTimeAction* action : actions) {
        if (!action) {
            log(LogLevel::Error, "%s: null action in the list", what);
            return false;
        }
    }
    for (FiniteTimeAction* action : actions) action->retain();
    return true;
}

void detail::releaseActionList(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) action->release();
    // Emptied so that a second call releases nothing twice.
    actions.clear();
}

// --- Sequence ---

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!initList(actions, "Sequence")) return false;
    double total = 0;
    for (FiniteTimeAction* action : actions_) {
        // Each child starts where the durations before it end: 1 s, 0 s and 2 s give the starts 0,
        // 1 and 1 and a total of 3.
        starts_.push_back(total);
        total += action->getDuration();
    }
    duration_ = total;
    return true;
}

// No child is started here. Each one starts when its turn comes, so a MoveTo in second place
// begins at the position the first child left.
void Sequence::startWithTarget(Node* target) {
    CompositeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // At most one child is running: the earlier ones were stopped as they ended and the later ones
    // have not begun.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::advanceTo(double time) {
    // One call can pass several children. With durations 1 and 2, a call at 1.5 ends the first
    // child and then shows the second at 0.5, so a long frame neither skips an end value nor loses
    // time.
    while (current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_];
        if (!currentStarted_) {
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        double local = time - starts_[current_];
        double length = child->getDuration();
        if (!reachesEnd(local, length)) {
            // The previous child may end a tolerance early, which makes the local time slightly
            // negative here.
            child->advanceTo(std::max(0.0, local));
            return;
        }
        // Given its own length rather than the local time, so a child that was overshot still
        // shows exactly its end.
        child->advanceTo(length);
        if (!target_) return;  // stopped from inside the child (a callback removed the node)
        child->stop();
        currentStarted_ = false;
        ++current_;
    }
    markDone();
}

FiniteTimeAction* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed = reverseAll(actions_);
    if (reversed.empty()) return nullptr;
    // Undoing A then B means undoing B first, so the order is turned round as well as each action.
    std::reverse(reversed.begin(), reversed.end());
    return create(reversed);
}

// --- Spawn ---

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!initList(actions, "Spawn")) return false;
    double longest = 0;
    // Lasts as long as its longest child.
    for (FiniteTimeAction* action : actions_) longest = std::max(longest, double(action->getDuration()));
    duration_ = longest;
    finished_.assign(actions_.size(), false);
    return true;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children start before any advances, so they read the same initial state. Two MoveBy
    // children therefore do not add up: while both run, the later one in the list overwrites the
    // position set by the earlier.
    for (FiniteTimeAction* action : actions_) action->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    // Marks every child as ended, so a second stop() does not reach them again.
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}

void Spawn::advanceTo(double time) {
    bool all = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // A child that has ended is left alone: with durations 1 and 3, the first is not touched
        // during the last 2 seconds.
        if (finished_[i]) continue;
        FiniteTimeAction* child = actions_[i];
        double length = child->getDuration();
        if (reachesEnd(time, length)) {
            child->advanceTo(length);
            if (!target_) return;
            child->stop();
            finished_[i] = true;
        } else {
            child->advanceTo(time);
            if (!target_) return;
            all = false;
        }
    }
    if (all) markDone();
}

FiniteTimeAction* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed = reverseAll(actions_);
    if (reversed.empty()) return nullptr;
    return create(reversed);
}

// --- Repeat ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createObject<Repeat>(action, times);
}

Repeat::~Repeat() {
    // Still null if init() refused the action.
    if (inner_) inner_->release();
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) {
        log(LogLevel::Error, "Repeat: null action");
        return false;
    }
    inner_ = action;
    inner_->retain();
    times_ = times;
    // Four rounds of 0.5 s last 2 s. With 0 times the duration is 0 and advanceTo() marks the
    // action done without ever starting the inner one.
    duration_ = double(action->getDuration()) * times;
    return true;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    loop_ = 0;
}

void Repeat::stop() {
    if (inner_->isRunning()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::advanceTo(double time) {
    double length = inner_->getDuration();
    // With a length of 0.5 and 4 times, a first call at 1.2 completes rounds 0 and 1 and shows
    // round 2 at 0.2. Each round starts the inner action afresh, so relative actions go on from
    // where the last round ended.
    while (loop_ < times_) {
        if (!inner_->isRunning()) inner_->startWithTarget(target_);
        double local = time - length * loop_;
        if (!reachesEnd(local, length)) {
            inner_->advanceTo(std::max(0.0, local));
            return;
        }
        inner_->advanceTo(length);
        if (!target_) return;
        inner_->stop();
        ++loop_;
    }
    markDone();
}

FiniteTimeAction* Repeat::reverse() const {
    FiniteTimeAction* inner = inner_->reverse();
    return inner ? create(inner, times_) : nullptr;
}

// --- RepeatForever ---

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return createObject<RepeatForever>(action);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

bool RepeatForever::init(FiniteTimeAction* action) {
    if (!action) {
        log(LogLevel::Error, "RepeatForever: null action");
        return false;
    }
    inner_ = action;
    inner_->retain();
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    roundStart_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->isRunning()) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    elapsed_ += static_cast<double>(dt);
    double length = inner_->getDuration();
    double local = elapsed_ - roundStart_;
    if (FiniteTimeAction::reachesEnd(local, length)) {
        inner_->advanceTo(length);
        if (!target_) return;
        inner_->stop();
        // Moves on by the length, not to the current time, so the overshoot counts towards the
        // next round: with a length of 1 and 1.1 elapsed, the new round is shown at 0.1.
        roundStart_ += length;
        inner_->startWithTarget(target_);
        local = elapsed_ - roundStart_;
        // At most one round ends per step: after a long frame (or with a zero-length round) the
        // next round begins with the next step instead of catching up in a burst.
        if (FiniteTimeAction::reachesEnd(local, length)) {
            // With a length of 1 and a jump to 3.4, the round start moves to 1 and 2.4 s remain,
            // more than a round. The start is then set to 3.4 and those 2.4 s are dropped.
            roundStart_ = elapsed_;
            return;
        }
    }
    inner_->advanceTo(std::max(0.0, local));
}

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* inner = inner_->reverse();
    return inner ? create(inner) : nullptr;
}

// --- DelayTime ---

DelayTime* DelayTime::create(float duration) {
    return createObject<DelayTime>(duration);
}

FiniteTimeAction* DelayTime::reverse() const {
    return create(getDuration());
}

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float duration, const Point& position) {
    return createObject<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Point& position) {
    end_ = position;
    return initWithDuration(duration);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so the move begins wherever the node is by then.
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    target_->setPosition(lerp(start_, end_, t));
}

MoveBy* MoveBy::create(float duration, const Point& delta) {
    return createObject<MoveBy>(duration, delta);
}

bool MoveBy::init(float duration, const Point& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    // Must run first, because it fills start_, from which the end is derived. The end is worked
    // out anew at each start: from 0 with a delta of 10, a repeated move ends at 10, then at 20.
    MoveTo::startWithTarget(target);
    end_ = start_ + delta_;
}

FiniteTimeAction* MoveBy::reverse() const {
    return create(getDuration(), -delta_);
}

// --- ScaleTo / ScaleBy ---

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createObject<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    target_->setScaleX(lerp(startX_, endX_, t));
    target_->setScaleY(lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createObject<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    factorX_ = factorX;
    factorY_ = factorY;
    return initWithDuration(duration);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Factors multiply the scale found at the start, so a factor of 2 repeated from scale 1 gives
    // 2, then 4.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

FiniteTimeAction* ScaleBy::reverse() const {
    if (factorX_ == 0.0f || factorY_ == 0.0f) {
        log(LogLevel::Warning, "ScaleBy: a scale by 0 has no reverse");
        return nullptr;
    }
    // The inverse factor undoes the scaling: 2 becomes 0.5.
    return create(getDuration(), 1.0f / factorX_, 1.0f / factorY_);
}

// --- RotateTo / RotateBy ---

RotateTo* RotateTo::create(float duration, float angle) {
    return createObject<RotateTo>(duration, angle, angle, false);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    return createObject<RotateTo>(duration, angleX, angleY, true);
}

bool RotateTo::init(float duration, float x, float y, bool separate) {
    // The flag selects between the node's single rotation and its separate X and Y rotations, for
    // reading as well as writing. The arguments are kept apart from the end angles because
    // RotateBy treats them as deltas.
    separate_ = separate;
    argX_ = x;
    argY_ = y;
    return initWithDuration(duration);
}

// Reads through target_, so the base startWithTarget() has to run before it.
void RotateTo::readAngles(float& x, float& y) const {
    x = separate_ ? target_->getRotationX() : target_->getRotation();
    y = separate_ ? target_->getRotationY() : target_->getRotation();
}

namespace {
// The turn from `current` to `target` the short way (a half turn keeps its sign), expressed as a
// start angle equivalent to `current` so that the turn ends exactly on `target`.
float shortTurnStart(float current, float target) {
    double diff = double(target) - double(current);
    // From 350 to 10 the difference is -340; rounding -0.94 gives -1 turn, so it becomes 20 and
    // the start is -10. The node turns 20 degrees forward instead of 340 back.
    if (std::fabs(diff) > 180.0) diff -= 360.0 * std::round(diff / 360.0);
    return static_cast<float>(double(target) - diff);
}
}  // namespace

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float x, y;
    readAngles(x, y);
    endX_ = argX_;
    endY_ = argY_;
    startX_ = shortTurnStart(x, endX_);
    startY_ = shortTurnStart(y, endY_);
}

void RotateTo::update(float t) {
    if (separate_) {
        target_->setRotationX(lerp(startX_, endX_, t));
        target_->setRotationY(lerp(startY_, endY_, t));
    } else {
        target_->setRotation(lerp(startX_, endX_, t));
    }
}

RotateBy* RotateBy::create(float duration, float delta) {
    return createObject<RotateBy>(duration, delta, delta, false);
}

RotateBy* RotateBy::create(float duration, float deltaX, float deltaY) {
    return createObject<RotateBy>(duration, deltaX, deltaY, true);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    readAngles(startX_, startY_);
    // The delta is taken as it is, without the short-way rule, so 720 really makes two full turns.
    endX_ = startX_ + argX_;
    endY_ = startY_ + argY_;
}

FiniteTimeAction* RotateBy::reverse() const {
    // The two forms of create() differ in the flag, so the reverse keeps turning the same kind of
    // rotation.
    return separate_ ? create(getDuration(), -argX_, -argY_) : create(getDuration(), -argX_);
}

// --- BezierBy / BezierTo ---

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createObject<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The configuration is relative to the start position, so one action can be run again from
    // another place.
    Point start = target->getPosition();
    points_[0] = start;
    points_[1] = start + config_.controlPoint_1;
    points_[2] = start + config_.controlPoint_2;
    points_[3] = start + config_.endPosition;
}

void BezierBy::update(float t) {
    if (t >= 1.0f) {
        target_->setPosition(points_[3]);
        return;
    }
    target_->setPosition(Point(bezierAt(points_[0].x, points_[1].x, points_[2].x, points_[3].x, t),
                               bezierAt(points_[0].y, points_[1].y, points_[2].y, points_[3].y, t)));
}

FiniteTimeAction* BezierBy::reverse() const {
    BezierConfig r;
    // Runs the same curve backwards: the control points swap places and are measured from the old
    // end. Controls (0, 10) and (10, 10) with end (10, 0) become (0, 10) and (-10, 10) with end
    // (-10, 0).
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(getDuration(), r);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createObject<BezierTo>(duration, config);
}

void BezierTo::startWithTarget(Node* target) {
    // Bypasses BezierBy::startWithTarget(), which would add the start position to points that are
    // absolute here.
    ActionInterval::startWithTarget(target);
    points_[0] = target->getPosition();
    points_[1] = config_.controlPoint_1;
    points_[2] = config_.controlPoint_2;
    points_[3] = config_.endPosition;
}

// --- FadeTo / FadeIn / FadeOut ---

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createObject<FadeTo>(duration, opacity);
}

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Looked up at each start, since the next target may be of another kind. Without opacity the
    // fade still takes its full time but changes nothing.
    rgba_ = dynamic_cast<RGBAProtocol*>(target);
    if (!rgba_) {
        log(LogLevel::Warning, "FadeTo: the target has no opacity");
        return;
    }
    from_ = rgba_->getOpacity();
}

void FadeTo::update(float t) {
    if (!rgba_) return;
    // The cast cuts off the fraction: halfway from 0 to 255 is 127.5 and gives 127. The end value
    // is exact.
    rgba_->setOpacity(static_cast<uint8_t>(lerp(float(from_), float(to_), t)));
}

FadeIn* FadeIn::create(float duration) {
    return createObject<FadeIn>(duration, uint8_t(255));
}

FiniteTimeAction* FadeIn::reverse() const {
    // Fades to 0, not back to the earlier opacity: a node that began at 100 goes to 255 and then
    // to 0.
    return FadeOut::create(getDuration());
}

FadeOut* FadeOut::create(float duration) {
    return createObject<FadeOut>(duration, uint8_t(0));
}

FiniteTimeAction* FadeOut::reverse() const {
    // Likewise ends at 255, whatever the opacity was before the fade out.
    return FadeIn::create(getDuration());
}

}  // namespace engine
