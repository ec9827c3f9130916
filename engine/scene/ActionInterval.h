#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

namespace engine {

class RGBAProtocol;

// An action that runs for a duration, shown through `update(t)` with t going from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    void advanceTo(double time) override;
    // t = 1 is the end: every action sets exactly its end value there.
    virtual void update(float t) = 0;

protected:
    bool initWithDuration(float duration);
};

// An action made of other actions, shown through the time of its children.
class CompositeAction : public ActionInterval {
public:
    void update(float t) override { advanceTo(t * duration_); }
};

namespace detail {
// Retains every action of the list; false (with a log line) when it is empty or holds a null.
bool retainActionList(const std::vector<FiniteTimeAction*>& actions, const char* what);
void releaseActionList(std::vector<FiniteTimeAction*>& actions);
}  // namespace detail

// The retained children of a sequence or a spawn, and their factories.
template <typename Derived>
class ActionList : public CompositeAction {
public:
    // Null when the list is empty or holds a null action.
    static Derived* create(const std::vector<FiniteTimeAction*>& actions) {
        return createObject<Derived>(actions);
    }
    template <typename... More>
    static Derived* create(FiniteTimeAction* first, More... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    static Derived* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return create(std::vector<FiniteTimeAction*>{first, second});
    }

    ~ActionList() override { detail::releaseActionList(actions_); }

protected:
    bool initList(const std::vector<FiniteTimeAction*>& actions, const char* what) {
        if (!detail::retainActionList(actions, what)) return false;
        actions_ = actions;
        return true;
    }

    std::vector<FiniteTimeAction*> actions_;  // retained
};

// Runs its actions one after the other. A child finishing in a step hands the rest of that step
// to the next child, so a move followed by a call ends and calls in the same frame.
class Sequence : public ActionList<Sequence> {
public:
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;
    FiniteTimeAction* reverse() const override;

private:
    std::vector<double> starts_;  // start time of each child
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionList<Spawn> {
public:
    bool init(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;
    FiniteTimeAction* reverse() const override;

private:
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public CompositeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    bool init(FiniteTimeAction* action, unsigned int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    void advanceTo(double time) override;
    FiniteTimeAction* reverse() const override;

    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned int times_ = 0;
    unsigned int loop_ = 0;
};

// Runs an action again and again until stopped; each round starts where the previous one ended
// in time, so the rounds do not drift.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    bool init(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    RepeatForever* reverse() const;

    FiniteTimeAction* getInnerAction() const { return inner_; }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    double elapsed_ = 0;
    double roundStart_ = 0;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void update(float) override {}
    FiniteTimeAction* reverse() const override;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    bool init(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point start_;
    Point end_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float duration, const Point& delta);
    bool init(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override;

private:
    Point delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    // Scales by the inverse factors; null when a factor is 0, which cannot be undone.
    FiniteTimeAction* reverse() const override;

private:
    float factorX_ = 1, factorY_ = 1;
};

// Turns to an angle the short way round (at most 180 degrees). The one-angle form sets the
// node's rotation; the two-angle form sets the x and y angles separately.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    // x and y: the angles to reach (the amounts to turn by, for RotateBy).
    bool init(float duration, float x, float y, bool separate);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The target's current angles (the rotation twice in the one-angle form).
    void readAngles(float& x, float& y) const;

    bool separate_ = false;
    float argX_ = 0, argY_ = 0;
    float startX_ = 0, startY_ = 0;
    float endX_ = 0, endY_ = 0;
};

class RotateBy : public RotateTo {
public:
    static RotateBy* create(float duration, float delta);
    static RotateBy* create(float duration, float deltaX, float deltaY);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override;
};

// Points of a cubic curve: the start is where the node is, then two control points and the end.
struct BezierConfig {
    Point controlPoint_1;
    Point controlPoint_2;
    Point endPosition;
};

// The control points and end are offsets from the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FiniteTimeAction* reverse() const override;

protected:
    BezierConfig config_;
    Point points_[4];  // absolute curve points, fixed when the action starts
};

// The control points and end are positions in the parent.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override { return FiniteTimeAction::reverse(); }
};

// Opacity of nodes that have one (`RGBAProtocol`); other targets are left alone with a log line.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RGBAProtocol* rgba_ = nullptr;
    uint8_t from_ = 255;
    uint8_t to_ = 255;
};

// From the current opacity to fully opaque.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FiniteTimeAction* reverse() const override;
};

// From the current opacity to fully transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FiniteTimeAction* reverse() const override;
};

}  // namespace engine
