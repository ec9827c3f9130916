#pragma once

#include <functional>

#include "engine/base/Log.h"
#include "engine/base/Selectors.h"
#include "engine/scene/Action.h"

namespace engine {

// An action that happens at once, on its first step (or when a sequence reaches it). It happens
// once per start, however often a composite shows its end.
class ActionInstant : public FiniteTimeAction {
public:
    void advanceTo(double time) override;

protected:
    // Does the action; `target_` is set.
    virtual void execute() = 0;
};

class Show : public ActionInstant {
public:
    ENGINE_CREATE_FUNC(Show)
    bool init() { return true; }
    FiniteTimeAction* reverse() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    ENGINE_CREATE_FUNC(Hide)
    bool init() { return true; }
    FiniteTimeAction* reverse() const override;

protected:
    void execute() override;
};

// Holds the function of a call action and, for the selector forms, the object it is called on,
// retained until the action is destroyed so that it is alive whenever the call happens.
template <typename Function>
class CallAction : public ActionInstant {
protected:
    bool initCall(Object* holder, Function function, const char* what) {
        if (!function) {
            log(LogLevel::Error, "%s: missing target, selector or function", what);
            return false;
        }
        holder_ = holder;
        function_ = std::move(function);
        return true;
    }

    Retained<Object> holder_;
    Function function_;
};

// Calls a function (a selector on a target, or any callable).
class CallFunc : public CallAction<std::function<void()>> {
public:
    static CallFunc* create(Object* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    bool init(Object* holder, std::function<void()> function);
    // The same call again.
    FiniteTimeAction* reverse() const override;

protected:
    void execute() override { function_(); }
};

// Calls a function with the node the action runs on.
class CallFuncN : public CallAction<std::function<void(Node*)>> {
public:
    static CallFuncN* create(Object* target, SEL_CallFuncN selector);
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(Object* holder, std::function<void(Node*)> function);
    FiniteTimeAction* reverse() const override;

protected:
    void execute() override { function_(target_); }
};

}  // namespace engine
