#pragma once

#include "engine/base/Array.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

// A layer of menu items. It takes touches targeted and swallowing at kDefaultPriority (screens rebase
// it under their own priority), and stands at its parent's origin, so items are placed in the
// parent's coordinates.
//
// One touch at a time tracks one item: the visible, enabled item under the finger (by its bounding box
// in menu space; the topmost when several overlap) is selected on touch-down; moving off it unselects
// it and moving onto an item selects that one; lifting unselects the tracked item and activates it.
// Touches that start on no item, on a disabled item, or while the menu or an ancestor is hidden or
// the menu is disabled are not claimed, so they go on to the layers below.
class Menu : public Layer {
public:
    static constexpr int kDefaultPriority = -128;

    ENGINE_CREATE_FUNC(Menu)
    // Items up to a terminating null.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(Array* items);

    bool init() override;
    bool initWithArray(Array* items);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Items centred on the menu's origin, top to bottom / left to right, `padding` points apart.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    // The item a touch at this location would press, or null.
    MenuItem* itemForTouch(Touch* touch) const;

private:
    void stopTracking();

    bool enabled_ = true;
    bool tracking_ = false;
    int trackedTouch_ = 0;
    Retained<MenuItem> selectedItem_;
};

}  // namespace engine
