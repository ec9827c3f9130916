#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"

// The menu button of most screens: an image item with a text centred on it. On the standard button
// pictures ("ui/common/130X48_1.png", "ui/common/216X48_1.png") the text is black FONT_ZH_USE_C that
// turns white while pressed; on any other picture white FONT_ZH_USE that turns (255, 235, 126).
// A null image name gives no sprite for that state.
class MenuItemImageLabel1 : public engine::MenuItemImage {
public:
    static constexpr float kDefaultFontSize = 10;

    static MenuItemImageLabel1* create(const char* text, const char* normalImage, const char* selectedImage,
                                       const char* disabledImage, engine::Object* target,
                                       engine::SEL_MenuHandler selector);
    static MenuItemImageLabel1* create(const char* text, const char* normalImage, const char* selectedImage,
                                       engine::Object* target, engine::SEL_MenuHandler selector);
    static MenuItemImageLabel1* create(const char* text, const char* normalImage, const char* selectedImage);
    static MenuItemImageLabel1* create(const char* text, const char* normalImage, const char* selectedImage,
                                       const char* disabledImage);
    // A tab: "ui/achievement/a_unsel.png" normal, "ui/achievement/a_sel.png" selected.
    static MenuItemImageLabel1* create(const char* text, engine::Object* target,
                                       engine::SEL_MenuHandler selector);

    bool initWithNormalImage(const char* text, const char* normalImage, const char* selectedImage,
                             const char* disabledImage, engine::Object* target,
                             engine::SEL_MenuHandler selector);

    // The engine's, then the label takes the pressed or the normal colour.
    void selected() override;
    void unselected() override;

    void setString(const std::string& text);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    // The new label goes in at z 1, anchored at (0, 0); the old one is removed.
    void setLabel(engine::LabelTTF* label);
    engine::LabelTTF* getLabel() const { return label_; }
    engine::Color3B getSelectedColour() const { return selectedColour_; }
    engine::Color3B getNormalColour() const { return normalColour_; }

private:
    engine::LabelTTF* label_ = nullptr;  // child
    engine::Color3B selectedColour_;
    engine::Color3B normalColour_;
    float fontSize_ = kDefaultFontSize;
};
