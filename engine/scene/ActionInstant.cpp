/*
 * Implements the actions that take no time: showing or hiding a node and calling a function.
 * Whatever time it is given, advanceTo() runs execute() once and then ignores further calls until
 * the next start clears the done flag.
 */
#include "engine/scene/ActionInstant.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionInstant::advanceTo(double) {
    if (isDone()) return;
    markDone();  // before the call, which may stop or restart this action
    execute();
}

void Show::execute() {
    target_->setVisible(true);
}

FiniteTimeAction* Show::reverse() const {
    return Hide::create();
}

void Hide::execute() {
    target_->setVisible(false);
}

FiniteTimeAction* Hide::reverse() const {
    return Show::create();
}

// --- CallFunc / CallFuncN ---

CallFunc* CallFunc::create(Object* target, SEL_CallFunc selector) {
    // An empty function stands for the missing part, which leaves the check and the log line to
    // initCall().
    if (!target || !selector) return createObject<CallFunc>(nullptr, std::function<void()>());
    // The lambda has only a raw pointer; passing the target as holder as well keeps it alive as
    // long as the action.
    return createObject<CallFunc>(target, [target, selector] { (target->*selector)(); });
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return createObject<CallFunc>(nullptr, std::move(function));
}

bool CallFunc::init(Object* holder, std::function<void()> function) {
    return initCall(holder, std::move(function), "CallFunc");
}

FiniteTimeAction* CallFunc::reverse() const {
    // A separate action with the same holder and a copy of the function.
    return createObject<CallFunc>(holder_.get(), function_);
}

CallFuncN* CallFuncN::create(Object* target, SEL_CallFuncN selector) {
    if (!target || !selector) return createObject<CallFuncN>(nullptr, std::function<void(Node*)>());
    return createObject<CallFuncN>(target, [target, selector](Node* node) { (target->*selector)(node); });
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createObject<CallFuncN>(nullptr, std::move(function));
}

bool CallFuncN::init(Object* holder, std::function<void(Node*)> function) {
    return initCall(holder, std::move(function), "CallFuncN");
}

FiniteTimeAction* CallFuncN::reverse() const {
    return createObject<CallFuncN>(holder_.get(), function_);
}

}  // namespace engine
