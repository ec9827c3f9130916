/*
 * Builds a menu item whose text lies over its picture and follows its pressed state. The create
 * overloads fill in the missing arguments and meet in initWithNormalImage, which lets the engine
 * set up the sprites, picks font and colours from the normal picture's name and adds the label.
 * After that selected and unselected swap between the two colours chosen at init. setLabel can
 * leave the item without a label, so the methods that write to it check for null first.
 */
#include "ui/kit/MenuItemImageLabel1.h"

#include <cstring>

#include "ui/kit/Fonts.h"

namespace {

constexpr const char* kStandardButtons[] = {"ui/common/130X48_1.png", "ui/common/216X48_1.png"};
constexpr const char* kTabNormal = "ui/achievement/a_unsel.png";
constexpr const char* kTabSelected = "ui/achievement/a_sel.png";
const engine::Color3B kStandardNormal(0, 0, 0);
const engine::Color3B kStandardSelected(255, 255, 255);
const engine::Color3B kOtherNormal(255, 255, 255);
const engine::Color3B kOtherSelected(255, 235, 126);
constexpr int kLabelZOrder = 2;
constexpr int kReplacedLabelZOrder = 1;

// The whole path must match, letter case included; a standard picture under another path gets the
// other style. Null is answered first because strcmp must not be given it.
bool isStandardButton(const char* image) {
    if (!image) return false;
    for (const char* name : kStandardButtons)
        if (std::strcmp(image, name) == 0) return true;
    return false;
}

}  // namespace

MenuItemImageLabel1* MenuItemImageLabel1::create(const char* text, const char* normalImage,
                                                 const char* selectedImage, const char* disabledImage,
                                                 engine::Object* target, engine::SEL_MenuHandler selector) {
    return engine::createObjectWith<MenuItemImageLabel1>(&MenuItemImageLabel1::initWithNormalImage, text,
                                                         normalImage, selectedImage, disabledImage, target,
                                                         selector);
}

MenuItemImageLabel1* MenuItemImageLabel1::create(const char* text, const char* normalImage,
                                                 const char* selectedImage, engine::Object* target,
                                                 engine::SEL_MenuHandler selector) {
    return create(text, normalImage, selectedImage, nullptr, target, selector);
}

MenuItemImageLabel1* MenuItemImageLabel1::create(const char* text, const char* normalImage,
                                                 const char* selectedImage) {
    return create(text, normalImage, selectedImage, nullptr, nullptr, nullptr);
}

MenuItemImageLabel1* MenuItemImageLabel1::create(const char* text, const char* normalImage,
                                                 const char* selectedImage, const char* disabledImage) {
    return create(text, normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

MenuItemImageLabel1* MenuItemImageLabel1::create(const char* text, engine::Object* target,
                                                 engine::SEL_MenuHandler selector) {
    // The tab pictures are not among kStandardButtons, so a tab gets the white text that turns
    // (255, 235, 126).
    return create(text, kTabNormal, kTabSelected, nullptr, target, selector);
}

bool MenuItemImageLabel1::initWithNormalImage(const char* text, const char* normalImage,
                                              const char* selectedImage, const char* disabledImage,
                                              engine::Object* target, engine::SEL_MenuHandler selector) {
    // The sprites have to exist first, because the label's box is measured from the normal one
    // below.
    if (!engine::MenuItemImage::initWithNormalImage(normalImage, selectedImage, disabledImage, target,
                                                    selector))
        return false;
    // Only the normal picture decides the style; the selected and disabled names play no part in
    // it.
    const bool standard = isStandardButton(normalImage);
    const char* font = standard ? FONT_ZH_USE_C : FONT_ZH_USE;
    normalColour_ = standard ? kStandardNormal : kOtherNormal;
    selectedColour_ = standard ? kStandardSelected : kOtherSelected;
    fontSize_ = kDefaultFontSize;
    // The label's box is as large as the normal sprite, and the two centre alignments put the text
    // in the middle of that box. Without a normal sprite the item's own size serves instead.
    const engine::Size size = getNormalImage() ? getNormalImage()->getContentSize() : getContentSize();
    label_ = engine::LabelTTF::create(text ? text : "", font, fontSize_, size, engine::TextHAlignment::Center,
                                      engine::TextVAlignment::Center);
    if (!label_) return false;
    // With its lower left corner at the item's origin the box needs no centring of its own: for a
    // 100 by 40 sprite the text's middle falls at (50, 20).
    label_->setAnchorPoint(engine::Point(0, 0));
    label_->setPosition(0, 0);
    label_->setColor(normalColour_);
    addChild(label_, kLabelZOrder);
    return true;
}

void MenuItemImageLabel1::selected() {
    engine::MenuItemImage::selected();
    if (label_) label_->setColor(selectedColour_);
}

void MenuItemImageLabel1::unselected() {
    engine::MenuItemImage::unselected();
    if (label_) label_->setColor(normalColour_);
}

void MenuItemImageLabel1::setString(const std::string& text) {
    if (label_) label_->setString(text);
}

void MenuItemImageLabel1::setFontName(const std::string& name) {
    if (label_) label_->setFontName(name);
}

void MenuItemImageLabel1::setFontSize(float size) {
    // Kept even when there is no label; a label given to setLabel later keeps its own size.
    fontSize_ = size;
    if (label_) label_->setFontSize(size);
}

// The new label keeps its own position, font and colour; the next selected or unselected gives it
// this item's colour. Null just takes the present label away.
void MenuItemImageLabel1::setLabel(engine::LabelTTF* label) {
    // Without this check the current label would be added a second time and then removed as the
    // old one.
    if (label == label_) return;
    if (label) {
        label->setAnchorPoint(engine::Point(0, 0));
        addChild(label, kReplacedLabelZOrder);
    }
    if (label_) label_->removeFromParentAndCleanup(true);
    label_ = label;
}
