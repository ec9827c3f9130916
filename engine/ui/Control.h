#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/scene/Layer.h"

namespace engine {

// What happens to a control; handlers register for any combination.
enum class ControlEvent : unsigned {
    None = 0,
    TouchDown = 1u << 0,
    TouchDragInside = 1u << 1,
    TouchDragOutside = 1u << 2,
    TouchDragEnter = 1u << 3,
    TouchDragExit = 1u << 4,
    TouchUpInside = 1u << 5,
    TouchUpOutside = 1u << 6,
    TouchCancel = 1u << 7,
    ValueChanged = 1u << 8,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
    return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasEvent(ControlEvent mask, ControlEvent event) {
    return (static_cast<unsigned>(mask) & static_cast<unsigned>(event)) != 0;
}

// The handler gets the control as sender and the one event that happened.
using SEL_ControlHandler = void (Object::*)(Object*, ControlEvent);

// The base of buttons and sliders: a layer anchored at its centre that takes touches targeted and
// swallowing at its own priority (0 until set), with targets and actions per event.
//
// Targets are not retained between events (they usually own the control); while an action runs, the
// control, its parent and the target stay alive, so a handler may free its own screen. A target
// removed by an earlier handler of the same event is not called.
class Control : public Layer {
public:
    bool init() override;

    void addTargetWithActionForControlEvents(Object* target, SEL_ControlHandler action, ControlEvent events);
    // A null action removes every action of the target for those events.
    void removeTargetWithActionForControlEvents(Object* target, SEL_ControlHandler action,
                                                ControlEvent events);
    // Each event of the mask in turn, lowest bit first.
    void sendActionsForControlEvents(ControlEvent events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // Whether the touch lies inside the control's rectangle (its content, in its own space).
    virtual bool isTouchInside(Touch* touch) const;

    void registerWithTouchDispatcher() override;

protected:
    // Visible, enabled and under the finger: what every control asks before claiming a touch.
    bool canTakeTouch(Touch* touch) const;
    virtual void needsLayout() {}

private:
    struct Action {
        uint64_t id;
        Object* target;
        SEL_ControlHandler action;
        ControlEvent events;
    };
    std::vector<Action> actions_;
    uint64_t nextActionId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace engine

#define control_selector(SEL) static_cast<engine::SEL_ControlHandler>(&SEL)
