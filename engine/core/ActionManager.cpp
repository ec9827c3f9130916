/*
 * Keeps one element per target, holding that target's actions in the order they were added, and
 * steps them once per update. A hash index finds the element by target; the vector owns it and
 * fixes the stepping order. Removal has two stages: detach empties a slot and stops the action,
 * and compact later erases empty slots and targets left without actions. While update is walking
 * the lists compact does nothing, so callbacks may add and remove actions freely, and update calls
 * it once the walk is over.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Releasing targets may destroy them and their destructors may call back in: empty first.
    std::vector<std::unique_ptr<Element>> elements;
    // With both containers empty, a lookup made from stop() or from a dying target finds nothing
    // instead of a half-destroyed element.
    elements.swap(elements_);
    index_.clear();
    for (auto& element : elements)
        for (auto& entry : element->entries)
            if (entry.action) entry.action->stop();
}

ActionManager::Element* ActionManager::find(const Object* target) const {
    auto found = index_.find(target);
    return found == index_.end() ? nullptr : found->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log(LogLevel::Error, "ActionManager: addAction needs an action and a target");
        return;
    }
    if (action->isRunning()) {
        log(LogLevel::Error, "ActionManager: the action is already running");
        return;
    }
    Element* element = find(target);
    if (!element) {
        elements_.push_back(std::make_unique<Element>());
        element = elements_.back().get();
        element->target = target;
        element->paused = paused;
        index_[target] = element;
    }
    // The stamp makes update skip this entry for the rest of the current pass. Passes are numbered
    // from 1, so 0, used outside a pass, matches none of them and the action is stepped at the
    // next update.
    element->entries.push_back(Entry{Retained<Action>(action), updating_ ? pass_ : 0});
    ++element->live;
    // Started only after it is registered, so code run by the start can already find or remove it.
    action->startWithTarget(target);
}

// The slot is emptied and the count lowered before stop() runs, so anything stop() calls sees the
// action as gone. The local reference keeps the action alive until stop() returns. The index must
// name a filled slot.
void ActionManager::detach(Element& element, std::size_t index) {
    Retained<Action> action = std::move(element.entries[index].action);
    element.entries[index].action = Retained<Action>();
    --element.live;
    action->stop();
}

// Every removal path ends here, as does update. During a pass it returns at once, because erasing
// would shift the indices that update is using.
void ActionManager::compact() {
    if (updating_) return;
    std::vector<Retained<Node>> dropped;  // released last, once the lists are consistent
    for (auto& element : elements_) {
        auto& entries = element->entries;
        entries.erase(
            std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.action; }),
            entries.end());
        if (entries.empty()) {
            // The index entry goes first, while the element still holds the target that serves as
            // its key.
            index_.erase(element->target.get());
            dropped.push_back(std::move(element->target));
        }
    }
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](const std::unique_ptr<Element>& e) { return e->entries.empty(); }),
                    elements_.end());
}

void ActionManager::removeAllActionsFromTarget(Object* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->entries.size(); ++i)
        if (element->entries[i].action) detach(*element, i);
    compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    Element* element = find(action->getTarget());
    if (!element) return;
    for (std::size_t i = 0; i < element->entries.size(); ++i) {
        if (element->entries[i].action == action) {
            detach(*element, i);
            compact();
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Object* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->entries.size(); ++i) {
        const auto& action = element->entries[i].action;
        if (action && action->getTag() == tag) {
            detach(*element, i);
            compact();
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, Object* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (const auto& entry : element->entries)
        if (entry.action && entry.action->getTag() == tag) return entry.action.get();
    return nullptr;
}

// Reads the live count rather than the number of entries, since slots emptied during a pass stay
// in the vector until compact.
unsigned int ActionManager::numberOfRunningActionsInTarget(Object* target) const {
    Element* element = find(target);
    return element ? element->live : 0;
}

void ActionManager::pauseTarget(Object* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Object* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(Object* target) const {
    Element* element = find(target);
    return element && element->paused;
}

unsigned int ActionManager::totalRunningActions() const {
    unsigned int total = 0;
    for (const auto& element : elements_) total += element->live;
    return total;
}

void ActionManager::update(float dt) {
    if (updating_) {
        log(LogLevel::Error, "ActionManager: update called from inside an action");
        return;
    }
    updating_ = true;
    ++pass_;
    // Elements and entries are only appended during the pass, never erased, so indices stay valid.
    const std::size_t elementCount = elements_.size();
    // The bound was taken before the pass, so targets that get their first action from a callback
    // wait for the next update. The elements are held by pointer, so this one stays put even if
    // the vector grows.
    for (std::size_t e = 0; e < elementCount; ++e) {
        Element* element = elements_[e].get();
        if (element->paused || element->live == 0) continue;
        Retained<Node> target = element->target;  // alive through its own callbacks
        // Size and pause flag are read again on each turn: a callback may append entries, or pause
        // the target and so hold back its remaining actions.
        for (std::size_t i = 0; i < element->entries.size() && !element->paused; ++i) {
            if (!element->entries[i].action || element->entries[i].addedInPass == pass_) continue;
            Retained<Action> action = element->entries[i].action;
            action->step(dt);
            // Finished, or stopped by hand (stop() without the manager): either way it leaves.
            bool over = action->isDone() || !action->isRunning();
            // The step may already have removed this action, for example through removeAction from
            // its own callback. Checking the slot avoids detaching twice and lowering the live
            // count a second time.
            if (over && element->entries[i].action == action.get()) detach(*element, i);
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
