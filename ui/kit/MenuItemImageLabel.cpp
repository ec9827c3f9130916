/*
 * Builds menu buttons with a text centred over their picture, recoloured while the item is
 * pressed. The factories all lead to initWith, where the fromFrame flag selects image files or a
 * sprite frame and, along with that, the font, size and pair of colours. The label may be absent
 * after setLabel(nullptr), so the methods that touch it later test for null first.
 */
#include "ui/kit/MenuItemImageLabel.h"

#include "ui/kit/Fonts.h"

namespace {

constexpr float kFileFontSize = 10;
constexpr float kFrameFontSize = 14;
// Items made from files have white text that turns yellow when pressed; items made from a frame go
// from black to white.
const engine::Color3B kFileSelect(255, 235, 126);
const engine::Color3B kFileUnselect(255, 255, 255);
const engine::Color3B kFrameSelect(255, 255, 255);
const engine::Color3B kFrameUnselect(0, 0, 0);
constexpr int kLabelZOrder = 2;
constexpr int kReplacedLabelZOrder = 1;

}  // namespace

MenuItemImageLabel* MenuItemImageLabel::create() {
    return engine::createObjectWith<MenuItemImageLabel>(&MenuItemImageLabel::initWith, "", nullptr, nullptr,
                                                        nullptr, false, nullptr, nullptr);
}

MenuItemImageLabel* MenuItemImageLabel::create(const char* text, const char* normalImage,
                                               const char* selectedImage, const char* disabledImage,
                                               engine::Object* target, engine::SEL_MenuHandler selector) {
    return engine::createObjectWith<MenuItemImageLabel>(&MenuItemImageLabel::initWith, text, normalImage,
                                                        selectedImage, disabledImage, false, target,
                                                        selector);
}

MenuItemImageLabel* MenuItemImageLabel::create(const char* text, const char* normalImage,
                                               const char* selectedImage, engine::Object* target,
                                               engine::SEL_MenuHandler selector) {
    return create(text, normalImage, selectedImage, nullptr, target, selector);
}

MenuItemImageLabel* MenuItemImageLabel::create(const char* text, const char* normalImage,
                                               const char* selectedImage) {
    return create(text, normalImage, selectedImage, nullptr, nullptr, nullptr);
}

// Only the normal state gets a frame; the names for the selected and disabled states are passed on
// as null.
MenuItemImageLabel* MenuItemImageLabel::createWithFrameName(const char* text, const char* frameName,
                                                            engine::Object* target,
                                                            engine::SEL_MenuHandler selector) {
    return engine::createObjectWith<MenuItemImageLabel>(&MenuItemImageLabel::initWith, text, frameName,
                                                        nullptr, nullptr, true, target, selector);
}

// The base init must come first, because the label takes its size from the normal picture that it
// creates. If either the base or the label fails, false is returned.
bool MenuItemImageLabel::initWith(const char* text, const char* normal, const char* selected,
                                  const char* disabled, bool fromFrame, engine::Object* target,
                                  engine::SEL_MenuHandler selector) {
    const bool built = fromFrame ? initWithSpriteFrameNames(normal, nullptr, nullptr, target, selector)
                                 : initWithNormalImage(normal, selected, disabled, target, selector);
    if (!built) return false;
    fontSize_ = fromFrame ? kFrameFontSize : kFileFontSize;
    selectColour_ = fromFrame ? kFrameSelect : kFileSelect;
    unselectColour_ = fromFrame ? kFrameUnselect : kFileUnselect;
    const engine::Size size = getNormalImage() ? getNormalImage()->getContentSize() : engine::Size();
    // The label's box is as large as the picture and its corner lies on the item's origin, so
    // centring the text inside the box centres it on the button. A 120 x 40 picture gets a 120 x
    // 40 box at (0, 0). Without a picture the size is a default-constructed one.
    label_ = engine::LabelTTF::create(text ? text : "", fromFrame ? FONT_ZH_USE_C : FONT_ZH_USE, fontSize_,
                                      size, engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    if (!label_) return false;
    label_->setAnchorPoint(engine::Point(0, 0));
    label_->setPosition(0, 0);
    label_->setColor(unselectColour_);
    addChild(label_, kLabelZOrder);
    return true;
}

void MenuItemImageLabel::selected() {
    engine::MenuItemImage::selected();
    if (label_) label_->setColor(selectColour_);
}

void MenuItemImageLabel::unselected() {
    engine::MenuItemImage::unselected();
    if (label_) label_->setColor(unselectColour_);
}

// Null takes the label away and leaves the item without text. A new label gets only its anchor set
// here: its position, font and colour stay as the caller made them, until the next selected or
// unselected recolours it.
void MenuItemImageLabel::setLabel(engine::LabelTTF* label) {
    // Without this return, passing the current label would add it a second time and then remove it
    // from the item.
    if (label == label_) return;
    if (label) {
        label->setAnchorPoint(engine::Point(0, 0));
        addChild(label, kReplacedLabelZOrder);
    }
    if (label_) label_->removeFromParentAndCleanup(true);
    label_ = label;
}

void MenuItemImageLabel::setString(const std::string& text) {
    if (label_) label_->setString(text);
}

// The size is remembered even when there is no label to apply it to.
void MenuItemImageLabel::setFontSize(float size) {
    fontSize_ = size;
    if (label_) label_->setFontSize(size);
}

void MenuItemImageLabel::setFontName(const std::string& name) {
    if (label_) label_->setFontName(name);
}

// Recolours the label at once, without checking whether the item is pressed, and unselected()
// returns to this colour from now on. The pressed colour stays as initWith chose it.
void MenuItemImageLabel::setUnSelectColor(const engine::Color3B& colour) {
    unselectColour_ = colour;
    if (label_) label_->setColor(colour);
}
