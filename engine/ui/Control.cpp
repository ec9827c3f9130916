/*
 * Keeps a control's state flags and its list of targets, and calls the matching targets when an
 * event is sent. State setters end in needsLayout, the hook through which subclasses refresh their
 * appearance. The list may change while handlers run, so sending works from a copy and checks it
 * against the live list.
 */
#include "engine/ui/Control.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {

bool Control::init() {
    if (!Layer::init()) return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Point(0.5f, 0.5f));
    setContentSize(Size());
    setTouchEnabled(true);
    return true;
}

void Control::addTargetWithActionForControlEvents(Object* target, SEL_ControlHandler action,
                                                  ControlEvent events) {
    if (!target || !action || events == ControlEvent::None) return;
    actions_.push_back({nextActionId_++, target, action, events});
}

void Control::removeTargetWithActionForControlEvents(Object* target, SEL_ControlHandler action,
                                                     ControlEvent events) {
    // Clears only the given bits: an entry for TouchDown and TouchUpInside (1 + 32 = 33) keeps 32
    // when TouchDown is removed. An entry left with no events is erased.
    for (auto it = actions_.begin(); it != actions_.end();) {
        if (it->target == target && (!action || it->action == action)) {
            it->events =
                static_cast<ControlEvent>(static_cast<unsigned>(it->events) & ~static_cast<unsigned>(events));
        }
        it = it->events == ControlEvent::None ? actions_.erase(it) : it + 1;
    }
}

void Control::sendActionsForControlEvents(ControlEvent events) {
    // Handlers often remove the screen this control sits on and drop its last reference.
    Retained<Control> self(this);
    Retained<Node> parent(getParent());
    for (unsigned bit = 1; bit != 0 && bit <= static_cast<unsigned>(events); bit <<= 1) {
        const auto event = static_cast<ControlEvent>(bit);
        if (!hasEvent(events, event)) continue;
        // Handlers may add or remove entries, which would invalidate iterators into actions_. An
        // entry added during this event first runs for a later one. Ids tell apart entries with
        // the same target and action.
        const std::vector<Action> snapshot = actions_;
        for (const Action& entry : snapshot) {
            if (!hasEvent(entry.events, event)) continue;
            auto still = std::find_if(actions_.begin(), actions_.end(),
                                      [&](const Action& a) { return a.id == entry.id; });
            if (still == actions_.end() || !hasEvent(still->events, event)) continue;
            // Retained only once the entry is known to be still registered, since a removed target
            // may already be freed.
            Retained<Object> target(entry.target);
            (entry.target->*entry.action)(this, event);
        }
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) highlighted_ = false;
    needsLayout();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    needsLayout();
}

bool Control::isTouchInside(Touch* touch) const {
    const Size& size = getContentSize();
    return Rect(0, 0, size.width, size.height).containsPoint(convertTouchToNodeSpace(touch));
}

bool Control::canTakeTouch(Touch* touch) const {
    return enabled_ && isVisibleWithAncestors() && isTouchInside(touch);
}

void Control::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

}  // namespace engine
