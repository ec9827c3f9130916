/*
 * Shows a bitmap-font text in the middle of a single picture and shrinks the whole item while it
 * is pressed. initWith makes the sprite first, then the label, then sets the text, since the fit
 * and the centring are both measured from the normal image. Later text changes go through
 * setString, which works out scale and position again. Pressing, releasing and activating share
 * press_, which changes the item's scale and puts it back.
 */
#include "ui/kit/MenuItemImageLabelFnt.h"

#include "engine/base/Log.h"
#include "ui/kit/CustomerSprite.h"

namespace {

constexpr int kLabelZOrder = 2;

// The item's image: a CustomerSprite of the path, or an empty one without a path.
CustomerSprite* imageOf(const char* path) {
    // A null and an empty path are treated alike, so the item gets a sprite object in either case.
    if (path && *path) return CustomerSprite::create(std::string(path));
    return CustomerSprite::create();
}

}  // namespace

MenuItemImageLabelFnt* MenuItemImageLabelFnt::create() {
    return create("", nullptr, nullptr, nullptr);
}

MenuItemImageLabelFnt* MenuItemImageLabelFnt::create(const char* text, const char* normalImage,
                                                     engine::Object* target,
                                                     engine::SEL_MenuHandler selector) {
    return engine::createObjectWith<MenuItemImageLabelFnt>(&MenuItemImageLabelFnt::initWith, text,
                                                           normalImage, target, selector);
}

bool MenuItemImageLabelFnt::initWith(const char* text, const char* normalImage, engine::Object* target,
                                     engine::SEL_MenuHandler selector) {
    if (!initWithNormalSprite(imageOf(normalImage), nullptr, nullptr, target, selector)) return false;
    engine::LabelBMFont* label = engine::LabelBMFont::create("", kFontFile);
    // A missing font is only logged: setLabel and setString both accept the null label, and the
    // item is still created, without text.
    if (!label) engine::log(engine::LogLevel::Warning, "MenuItemImageLabelFnt: no font %s", kFontFile);
    setLabel(label);
    setString(text ? text : "");
    return true;
}

void MenuItemImageLabelFnt::setLabel(engine::LabelBMFont* label) {
    // Setting the same label again must stop here, or it would be removed from the item before
    // being used further.
    if (label == label_) return;
    if (label_) label_->removeFromParentAndCleanup(true);
    label_ = label;
    if (label_) {
        // Anchored at its middle, the label stays centred whatever scale setString gives it.
        label_->setAnchorPoint(engine::Point(0.5f, 0.5f));
        addChild(label_, kLabelZOrder);
    }
}

void MenuItemImageLabelFnt::centreLabel() {
    if (!label_) return;
    const engine::Size size = getNormalImage() ? getNormalImage()->getContentSize() : engine::Size();
    label_->setPosition(size.width / 2, size.height / 2);
}

void MenuItemImageLabelFnt::setString(const std::string& text) {
    if (!label_) return;
    label_->setString(text);
    // An image 110 wide leaves room for 100. A text 200 wide is scaled to 100 / 200 = 0.5, while
    // one 80 wide fits and takes labelFactor_.
    const float room = (getNormalImage() ? getNormalImage()->getContentSize().width : 0) - kLabelMargin;
    const float width = label_->getContentSize().width;
    label_->setScale(width > room && width > 0 ? room / width : labelFactor_);
    centreLabel();
}

void MenuItemImageLabelFnt::setStringLabelFactor(float factor) {
    labelFactor_ = factor;
    // This replaces a scale that setString had fitted; the next setString decides afresh between
    // the fit and the factor.
    if (label_) label_->setScale(factor);
}

void MenuItemImageLabelFnt::setNormalSpriteFrame(engine::SpriteFrame* frame) {
    engine::MenuItemImage::setNormalSpriteFrame(frame);
    // The new frame may differ in size, so the middle is worked out again; the label's scale is
    // left as it was.
    centreLabel();
}

void MenuItemImageLabelFnt::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    engine::MenuItemImage::setEnabled(enabled);
    // A disabled image already shows the state, so the sprites are not greyed as well.
    if (getDisabledImage()) return;
    for (engine::Node* child : getChildren())
        if (auto* sprite = dynamic_cast<CustomerSprite*>(child)) sprite->setGray(!enabled);
}

void MenuItemImageLabelFnt::selected() {
    if (!isEnabled()) return;
    engine::MenuItemImage::selected();
    press_.press(this, kPressFactor, false);
}

void MenuItemImageLabelFnt::unselected() {
    // There is no isEnabled check as in selected: an item disabled while held down still has to
    // get its scale back.
    engine::MenuItemImage::unselected();
    press_.release(this);
}

void MenuItemImageLabelFnt::activate() {
    // The press is undone before the engine's activation runs.
    press_.restore(this);
    engine::MenuItemImage::activate();
}
