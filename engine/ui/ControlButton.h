#pragma once

#include <string>

#include "engine/ui/Control.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {

// A button: a stretchable background with a title node (usually a label) centred on it.
//
// Size: the preferred size when one is set, but never less than the title plus the margins
// (kMarginH on the left and right, kMarginV above and below); the background stretches to it.
//
// Touches (one finger at a time): down inside highlights it and sends TouchDown; moving out
// unhighlights it (TouchDragExit) and moving back highlights it again (TouchDragEnter); lifting
// sends TouchUpInside when inside and enabled, else TouchUpOutside; a cancel sends TouchCancel.
// While highlighted, a button that zooms on touch down (the default) is drawn at kZoomScale times
// its scale.
class ControlButton : public Control {
public:
    static constexpr float kMarginH = 12;
    static constexpr float kMarginV = 2;
    static constexpr float kZoomScale = 1.1f;

    static ControlButton* create(Node* title, Scale9Sprite* background);
    // A label title of that font, with no background.
    static ControlButton* create(const std::string& title, const std::string& fontName, float fontSize);
    static ControlButton* create(Scale9Sprite* background);
    bool init() override;
    bool initWithLabelAndBackgroundSprite(Node* title, Scale9Sprite* background);

    Node* getTitleLabel() const { return title_; }
    void setTitleLabel(Node* title);
    Scale9Sprite* getBackgroundSprite() const { return background_; }
    void setBackgroundSprite(Scale9Sprite* background);

    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize_; }
    void setZoomOnTouchDown(bool zoom);
    bool getZoomOnTouchDown() const { return zoomOnTouchDown_; }

    void setHighlighted(bool highlighted) override;
    void setScale(float scale) override;
    void setScaleX(float scale) override;
    void setScaleY(float scale) override;

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    bool isPushed() const { return tracking_; }

protected:
    void needsLayout() override;

private:
    void applyScale();
    void replaceChild(Node*& slot, Node* node, int zOrder);

    Node* title_ = nullptr;  // children, owned through the tree
    Scale9Sprite* background_ = nullptr;
    Size preferredSize_;
    bool zoomOnTouchDown_ = true;
    float scaleX_ = 1;  // the scale asked for, without the zoom
    float scaleY_ = 1;
    bool tracking_ = false;
    int trackedTouch_ = 0;
};

}  // namespace engine
