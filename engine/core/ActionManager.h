#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Action;
class Node;

// Runs every action by the frame's dt, right after the scheduler's pass.
//
// Lifetime: a target is retained while it has actions, and each action while it runs. An action
// removed during the pass (by a callback that stops it, or that removes its node with clean-up)
// is not stepped afterwards, and a sequence stopped inside one of its callbacks runs none of the
// actions after it. Actions added during the pass start with the next frame.
class ActionManager : public Object {
public:
    ActionManager();
    ~ActionManager() override;
    bool init() { return true; }

    // Starts `action` on `target`. `paused` applies when the target has no actions yet. Null
    // arguments and an action already running are refused with a log line.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActionsFromTarget(Object* target);
    void removeAction(Action* action);
    // The first running action of the target with that tag.
    void removeActionByTag(int tag, Object* target);
    Action* getActionByTag(int tag, Object* target) const;
    unsigned int numberOfRunningActionsInTarget(Object* target) const;

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(Object* target) const;

    void update(float dt);

    unsigned int totalRunningActions() const;

private:
    struct Entry {
        Retained<Action> action;  // null once removed during a pass
        uint64_t addedInPass = 0;
    };
    struct Element {
        Retained<Node> target;
        std::vector<Entry> entries;
        unsigned int live = 0;
        bool paused = false;
    };

    Element* find(const Object* target) const;
    // Takes the action out of its slot and stops it; the slot is erased by compact().
    void detach(Element& element, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;  // in order of first action
    std::unordered_map<const Object*, Element*> index_;
    uint64_t pass_ = 0;
    bool updating_ = false;
};

}  // namespace engine
