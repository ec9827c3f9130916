#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/ui/ScrollView.h"
#include "ui/kit/CustomerLayer.h"

// A box of left-aligned "Arial" text, boxWidth wide; text taller than the box scrolls vertically and
// shows its first lines. Touches it claims go on to its scroll view.
class ScrollTextView : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(ScrollTextView)

    bool initWithString(const std::string& text, const engine::Color3B& colour, float fontSize, int width,
                        int height);
    // Replaces the text and the scroll range.
    void setString(const std::string& text);

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    engine::LabelTTF* getLabel() const { return label_; }
    engine::ScrollView* getScrollView() const { return scrollView_; }

private:
    std::string text_;
    engine::LabelTTF* label_ = nullptr;
    int boxWidth_ = 0;
    int boxHeight_ = 0;
    float fontSize_ = 10;
    engine::Color3B colour_{255, 0, 0};
    engine::ScrollView* scrollView_ = nullptr;
};
