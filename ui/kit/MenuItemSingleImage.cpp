/*
 * Runs a one-picture menu item that scales while pressed, reports presses and releases to its
 * target, and can hold back its action until a second tap. selected and unselected handle the
 * scale and the reports, while activate decides between acting at once and starting the wait.
 * inSecondConfirm_ marks that wait; it ends with the confirming tap or with the timer that calls
 * showSecondConfirmAniFinish. The scale at rest is kept in press_ and is the base of the pulse.
 */
#include "ui/kit/MenuItemSingleImage.h"

#include "engine/scene/ActionInterval.h"
#include "ui/kit/CustomerSprite.h"

namespace {

CustomerSprite* imageOf(const char* path) {
    if (path && *path) return CustomerSprite::create(std::string(path));
    return CustomerSprite::create();
}

}  // namespace

MenuItemSingleImage* MenuItemSingleImage::create() {
    return create(nullptr, nullptr, nullptr);
}

MenuItemSingleImage* MenuItemSingleImage::create(const char* image, engine::Object* target,
                                                 engine::SEL_MenuHandler selector) {
    return engine::createObjectWith<MenuItemSingleImage>(&MenuItemSingleImage::initWith, image, target,
                                                         selector);
}

bool MenuItemSingleImage::initWith(const char* image, engine::Object* target,
                                   engine::SEL_MenuHandler selector) {
    return initWithNormalSprite(imageOf(image), nullptr, nullptr, target, selector);
}

void MenuItemSingleImage::setNormalSpriteFrame(engine::SpriteFrame* frame) {
    engine::MenuItemImage::setNormalSpriteFrame(frame);
}

void MenuItemSingleImage::reportStatus(int status) {
    engine::Object* target = getTarget();
    // The status selector is called on the menu target itself, so without a target nothing is
    // reported even if a selector is set.
    if (target && statusChange_) (target->*statusChange_)(this, status);
}

void MenuItemSingleImage::setGray(bool gray) {
    for (engine::Node* child : getChildren())
        if (auto* sprite = dynamic_cast<CustomerSprite*>(child)) sprite->setGray(gray);
}

void MenuItemSingleImage::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    engine::MenuItemImage::setEnabled(enabled);
    setGray(!enabled);
}

void MenuItemSingleImage::selected() {
    if (!isEnabled()) return;
    engine::MenuItemImage::selected();
    press_.press(this, kPressFactor, false);
    reportStatus(1);
}

void MenuItemSingleImage::unselected() {
    // Not tied to isEnabled, so an item disabled during a press is still released and still
    // reports 2.
    engine::MenuItemImage::unselected();
    press_.release(this);
    reportStatus(2);
}

void MenuItemSingleImage::activate() {
    if (!isEnabled()) return;
    // A restX of 0 is taken to mean that no rest scale is recorded yet; the pulse below multiplies
    // by it and would otherwise shrink the item to nothing.
    if (press_.restX == 0) press_.remember(this);
    press_.restore(this);
    // Drops the timeout of an earlier wait, which could otherwise cut short a later one. It drops
    // every other selector scheduled on this item too.
    unscheduleAllSelectors();
    if (!needSecondConfirm_ || inSecondConfirm_) {
        // Cleared before the engine's activation, so the handler already finds the wait over and
        // the next tap starts a new one.
        inSecondConfirm_ = false;
        engine::MenuItemImage::activate();
        return;
    }
    inSecondConfirm_ = true;
    // At a rest scale of 1 the item swings between 1.2 and 0.8, 0.3 s each way.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(kPulseSeconds, press_.restX * kPulseHigh, press_.restY * kPulseHigh),
        engine::ScaleTo::create(kPulseSeconds, press_.restX * kPulseLow, press_.restY * kPulseLow))));
    scheduleOnce(schedule_selector(MenuItemSingleImage::showSecondConfirmAniFinish), kSecondConfirmSeconds);
}

void MenuItemSingleImage::showSecondConfirmAniFinish(float) {
    // Time ran out: the next tap counts as a first one again.
    inSecondConfirm_ = false;
    press_.restore(this);
}
