#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "ui/kit/PressScale.h"

// The layout files' image item with a bitmap-font text ("fnt/labelFnt.fnt") fitted into the image
// less 10 points. Pressed it shrinks to 0.8; disabled, its CustomerSprite images turn grey unless it
// has a disabled image.
class MenuItemImageLabelFnt : public engine::MenuItemImage {
public:
    static constexpr const char* kFontFile = "fnt/labelFnt.fnt";
    static constexpr float kPressFactor = 0.8f;
    static constexpr float kLabelMargin = 10;

    static MenuItemImageLabelFnt* create();
    static MenuItemImageLabelFnt* create(const char* text, const char* normalImage, engine::Object* target,
                                         engine::SEL_MenuHandler selector);

    engine::LabelBMFont* getLabel() const { return label_; }
    void setLabel(engine::LabelBMFont* label);
    void setString(const std::string& text);
    // Stored and applied as the label's scale.
    void setStringLabelFactor(float factor);
    void setNormalSpriteFrame(engine::SpriteFrame* frame);
    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

private:
    bool initWith(const char* text, const char* normalImage, engine::Object* target,
                  engine::SEL_MenuHandler selector);
    void centreLabel();

    engine::LabelBMFont* label_ = nullptr;  // child
    float labelFactor_ = 1.0f;
    PressScale press_;
};
