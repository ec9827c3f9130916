/*
 * Shows its class name above a close button and reports the closing to whoever opened it. The
 * opener creates the dialog first and then hands over its target and callbacks through
 * initWithCardType.
 */
#include "screens/collection/items/CardCapacityDialogViewController.h"

#include "engine/core/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "screens/PlaceholderLabel.h"

bool CardCapacityDialogViewController::init() {
    if (!CustomerLayer::init()) return false;
    showPlaceholderName(this, "CardCapacityDialogViewController", 260);
    engine::MenuItemImage* close =
        engine::MenuItemImage::create("ui/common/x.png", "ui/common/x-2.png", this,
                                      menu_selector(CardCapacityDialogViewController::closeBtnPress));
    // Without its pictures the dialog still comes up, only with no button.
    if (close) {
        const engine::Size window = engine::Director::getInstance()->getWinSize();
        close->setTag(kCloseTag);
        close->setPosition(window.width / 2, 220);
        engine::Menu* menu = engine::Menu::createWithItem(close);
        // With the menu at the origin, the button's position inside it is also its position in the
        // layer.
        menu->setPosition(engine::Point(0, 0));
        menu->setTouchPriority(getTouchPriority() - 128);
        addChild(menu);
    }
    return true;
}

void CardCapacityDialogViewController::initWithCardType(int kind, int need, engine::Object* target,
                                                        engine::SEL_CallFunc close, SEL_ItemHandler expand) {
    kind_ = kind;
    need_ = need;
    target_ = target;
    close_ = close;
    expand_ = expand;
}

void CardCapacityDialogViewController::closeBtnPress(engine::Object*) {
    // The callback may drop the last other reference to this dialog, and the removal after it
    // still needs a live object.
    engine::Retained<CardCapacityDialogViewController> self(this);
    // The target is not retained, so it must still be alive when the button is pressed.
    if (target_ && close_) (target_->*close_)();
    removeFromParentAndCleanup(true);
}
