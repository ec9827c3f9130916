/*
 * Builds and lays out a layer of items and turns one touch into at most one activation. A touch
 * that begins on an item is claimed and its ID remembered; moves shift the selection between
 * items, and the end of the touch activates whichever item is selected then. Cancelling the touch
 * or leaving the scene unselects without activating. All of these paths clear the same tracking
 * state through stopTracking() before they call into the item.
 */
#include "engine/scene/Menu.h"

#include <cstdarg>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {

// Reading stops at the first null, so a null among the items cuts the list short. The arguments
// are read back as MenuItem*, and the compiler does not convert them, so each must be passed as
// exactly that type.
Menu* Menu::create(MenuItem* item, ...) {
    Array* items = Array::create();
    va_list args;
    va_start(args, item);
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*)) items->addObject(next);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithItem(MenuItem* item) {
    return create(item, nullptr);
}

Menu* Menu::createWithArray(Array* items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return initWithArray(nullptr);
}

bool Menu::initWithArray(Array* items) {
    // Calls the base version by name because Menu::init() itself leads here.
    if (!Layer::init()) return false;
    setTouchPriority(kDefaultPriority);
    setTouchEnabled(true);
    if (items) {
        // Later items get a higher z and so stack above earlier ones; objects that are not menu
        // items are skipped without using up a value.
        int z = 0;
        for (Object* object : *items) {
            if (auto* item = dynamic_cast<MenuItem*>(object)) addChild(item, z++);
        }
    }
    return true;
}

void Menu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(5.0f);
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    // Starting at minus one padding cancels the extra one added after the last item. Three items
    // of height 20 with padding 5 total 70, so y starts at 35 and the centres fall at 25, 0 and
    // -25.
    float height = -padding;
    for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Point(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(5.0f);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    if (children.empty()) return;
    // The same scheme from left to right: two items 30 wide with padding 10 total 70 and are
    // centred at -20 and 20. Positions are centres because items have a centred anchor.
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Point(x + w / 2.0f, 0));
        x += w + padding;
    }
}

void Menu::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Point local = convertTouchToNodeSpace(touch);
    const auto& children = getChildren();
    // Goes backwards so that, of overlapping items, the topmost is found first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
    // Refusing while a touch is tracked keeps a second finger from taking over the selection.
    if (tracking_ || !enabled_ || !isVisibleWithAncestors()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    trackedTouch_ = touch->getID();
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::ccTouchMoved(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    MenuItem* current = itemForTouch(touch);
    if (current == selectedItem_.get()) return;
    Retained<MenuItem> previous = selectedItem_;
    // May become null when the finger is off every item; tracking goes on, so sliding back onto an
    // item selects it again. The retained copy keeps the previous item alive through unselected().
    selectedItem_ = current;
    if (previous) previous->unselected();
    if (current) current->selected();
}

void Menu::ccTouchEnded(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    // The handler may remove this menu and its screen; both stay alive until it returns.
    Retained<Menu> self(this);
    Retained<MenuItem> item = selectedItem_;
    // Tracking ends before the handler runs, so if the handler takes the menu off the scene,
    // onExit() finds nothing left to unselect.
    stopTracking();
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::ccTouchCancelled(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    Retained<MenuItem> item = selectedItem_;
    stopTracking();
    if (item) item->unselected();
}

void Menu::stopTracking() {
    tracking_ = false;
    trackedTouch_ = 0;
    selectedItem_.reset();
}

// Just the selection is dropped. Tracking continues, so the same finger can still slide onto
// another item.
void Menu::removeChild(Node* child, bool cleanup) {
    // A removed item no longer answers the touch that was tracking it.
    if (child && child == selectedItem_.get()) selectedItem_.reset();
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving the scene drops the touch (the dispatcher forgets this menu), so nothing stays selected.
    if (tracking_) {
        Retained<MenuItem> item = selectedItem_;
        stopTracking();
        if (item) item->unselected();
    }
    Layer::onExit();
}

}  // namespace engine
