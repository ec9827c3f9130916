/*
 * Implements pressable items, from a bare target and selector up to items that swap between
 * normal, selected and disabled images. State changes go to the base class first and then to
 * updateImagesVisibility(), which shows one child image and hides the others. The file, frame-name
 * and frame variants all turn their input into sprites and pass through the same image setters. A
 * missing image is allowed in any slot, and the normal image stands in for a missing selected or
 * disabled one.
 */
#include "engine/scene/MenuItem.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace engine {

// --- MenuItem ---

MenuItem* MenuItem::create() {
    return create(nullptr, nullptr);
}

MenuItem* MenuItem::create(Object* target, SEL_MenuHandler selector) {
    return createObjectWith<MenuItem>(&MenuItem::initWithTarget, target, selector);
}

// An item made this way has no handler, so activate() does nothing until setTarget() supplies one.
bool MenuItem::init() {
    return initWithTarget(nullptr, nullptr);
}

bool MenuItem::initWithTarget(Object* target, SEL_MenuHandler selector) {
    if (!Node::init()) return false;
    // The centred anchor is what lets Menu's alignment methods place an item by its middle.
    setAnchorPoint(Point(0.5f, 0.5f));
    setTarget(target, selector);
    return true;
}

void MenuItem::setTarget(Object* target, SEL_MenuHandler selector) {
    target_ = target;
    selector_ = selector;
}

// Records the state alone; MenuItemSprite overrides this and unselected() to change what is shown.
void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::activate() {
    if (!enabled_ || !target_ || !selector_) return;
    // Handlers often remove the screen this item sits on and drop its last reference.
    Retained<MenuItem> self(this);
    // The parent and the target are held too, since the handler runs on the target and may cause
    // either to be released before it returns.
    Retained<Node> parent(getParent());
    Retained<Object> target(target_);
    (target.get()->*selector_)(this);
}

// --- MenuItemSprite ---

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

// Without a disabled image, the item goes on showing its normal image while disabled.
MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Object* target,
                                       SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Object* target,
                                       SEL_MenuHandler selector) {
    return createObjectWith<MenuItemSprite>(&MenuItemSprite::initWithNormalSprite, normal, selected, disabled,
                                            target, selector);
}

// Any of the images may be null. They go through the setters so that each becomes a child and the
// content size is taken from the normal one.
bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Object* target,
                                          SEL_MenuHandler selector) {
    if (!initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Takes the member pointer by reference so the three setters can share one procedure. The slot is
// a plain pointer with no reference of its own, so it must change together with the child list. A
// null image empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Without this test, setting the same node again would add a child that is already there and
    // then remove it, leaving the slot pointing at a removed node.
    if (slot == image) return;
    if (image) {
        addChild(image, 0);
        // A zero anchor at the origin puts the lower-left corner of every image on that of the
        // item.
        image->setAnchorPoint(Point(0, 0));
        image->setPosition(Point(0, 0));
    }
    if (slot) removeChild(slot, true);
    slot = image;
    // Must follow the assignment, because it reads the slots to decide which image to show.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The size follows the normal image even while another is shown, so pressing an item does not
    // alter its size or upset a menu's alignment. With no normal image the size is empty.
    setContentSize(normal_ ? normal_->getContentSize() : Size());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::selected() {
    // The base call comes first because the choice of image reads isSelected().
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Picks one image from the current state. A disabled item shows its disabled image if it has one,
// otherwise the normal one, even if it is also selected; an enabled, selected item shows its
// selected image if there is one.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!isEnabled() && disabled_) {
        shown = disabled_;
    } else if (isEnabled() && isSelected() && selectedImage_) {
        shown = selectedImage_;
    }
    for (Node* image : {normal_, selectedImage_, disabled_}) {
        // If the chosen image is null, as when there is no normal image to fall back on, the
        // images that do exist are all hidden.
        if (image) image->setVisible(image == shown);
    }
}

// --- MenuItemImage ---

namespace {

// Null and empty names both mean that the state has no image, so callers can leave out optional
// ones without a load being tried.
bool named(const char* name) {
    return name && *name;
}
Node* spriteFromFile(const char* file) {
    return named(file) ? Sprite::create(file) : nullptr;
}
Node* spriteFromFrameName(const char* name) {
    return named(name) ? Sprite::createWithSpriteFrameName(name) : nullptr;
}
Node* spriteFromFrame(SpriteFrame* frame) {
    return frame ? Sprite::createWithSpriteFrame(frame) : nullptr;
}
}  // namespace

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, const char* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, Object* target,
                                     SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, const char* disabled,
                                     Object* target, SEL_MenuHandler selector) {
    return createObjectWith<MenuItemImage>(&MenuItemImage::initWithNormalImage, normal, selected, disabled,
                                           target, selector);
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const char* normal, const char* selected,
                                                         const char* disabled, Object* target,
                                                         SEL_MenuHandler selector) {
    return createObjectWith<MenuItemImage>(&MenuItemImage::initWithSpriteFrameNames, normal, selected,
                                           disabled, target, selector);
}

// Gives an item with no images and an empty size, which the image or frame setters can fill in
// later.
bool MenuItemImage::init() {
    return initWithNormalSprite(nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool MenuItemImage::initWithNormalImage(const char* normal, const char* selected, const char* disabled,
                                        Object* target, SEL_MenuHandler selector) {
    return initWithNormalSprite(spriteFromFile(normal), spriteFromFile(selected), spriteFromFile(disabled),
                                target, selector);
}

// Differs from initWithNormalImage() in where the sprites come from: the names are looked up as
// sprite frames instead of files.
bool MenuItemImage::initWithSpriteFrameNames(const char* normal, const char* selected, const char* disabled,
                                             Object* target, SEL_MenuHandler selector) {
    return initWithNormalSprite(spriteFromFrameName(normal), spriteFromFrameName(selected),
                                spriteFromFrameName(disabled), target, selector);
}

// Makes a new sprite on each call, so even setting the same frame again replaces the child. A null
// frame removes the normal image and empties the content size.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    setNormalImage(spriteFromFrame(frame));
}

// A null frame clears the slot, after which a pressed item shows its normal image.
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(spriteFromFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(spriteFromFrame(frame));
}

}  // namespace engine
