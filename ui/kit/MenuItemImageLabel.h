#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"

// The layout files' image item with a TrueType text centred on it. From image files: FONT_ZH_USE 10,
// white, (255, 235, 126) while pressed; from a sprite frame: FONT_ZH_USE_C 14, black, white while
// pressed. Built without an image it has no size and an empty label.
class MenuItemImageLabel : public engine::MenuItemImage {
public:
    static MenuItemImageLabel* create();
    static MenuItemImageLabel* create(const char* text, const char* normalImage, const char* selectedImage,
                                      const char* disabledImage, engine::Object* target,
                                      engine::SEL_MenuHandler selector);
    static MenuItemImageLabel* create(const char* text, const char* normalImage, const char* selectedImage,
                                      engine::Object* target, engine::SEL_MenuHandler selector);
    static MenuItemImageLabel* create(const char* text, const char* normalImage, const char* selectedImage);
    static MenuItemImageLabel* createWithFrameName(const char* text, const char* frameName,
                                                   engine::Object* target, engine::SEL_MenuHandler selector);

    void selected() override;
    void unselected() override;

    engine::LabelTTF* getLabel() const { return label_; }
    // The new label goes in at z 1, anchored at (0, 0); the old one is removed.
    void setLabel(engine::LabelTTF* label);
    void setString(const std::string& text);
    void setFontSize(float size);
    void setFontName(const std::string& name);
    void setSelectColor(const engine::Color3B& colour) { selectColour_ = colour; }
    // Stored and applied.
    void setUnSelectColor(const engine::Color3B& colour);
    engine::Color3B getSelectColor() const { return selectColour_; }
    engine::Color3B getUnSelectColor() const { return unselectColour_; }

private:
    bool initWith(const char* text, const char* normal, const char* selected, const char* disabled,
                  bool fromFrame, engine::Object* target, engine::SEL_MenuHandler selector);

    engine::LabelTTF* label_ = nullptr;  // child
    engine::Color3B selectColour_;
    engine::Color3B unselectColour_;
    float fontSize_ = 0;
};
