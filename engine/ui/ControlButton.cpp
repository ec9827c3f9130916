/*
 * Turns one tracked touch into button events and lays out a title over a stretchable background. A
 * touch is claimed in ccTouchBegan and followed by its ID until it ends, is cancelled or the
 * button leaves the stage; other touches are refused meanwhile. The highlight flag also records
 * whether the finger was last inside, and drives the press zoom.
 */
#include "engine/ui/ControlButton.h"

#include <algorithm>

#include "engine/scene/Label.h"

namespace engine {

ControlButton* ControlButton::create(Node* title, Scale9Sprite* background) {
    return createObjectWith<ControlButton>(&ControlButton::initWithLabelAndBackgroundSprite, title,
                                           background);
}

ControlButton* ControlButton::create(const std::string& title, const std::string& fontName, float fontSize) {
    return createObjectWith<ControlButton>(&ControlButton::initWithLabelAndBackgroundSprite,
                                           LabelTTF::create(title, fontName, fontSize), nullptr);
}

ControlButton* ControlButton::create(Scale9Sprite* background) {
    return createObjectWith<ControlButton>(&ControlButton::initWithLabelAndBackgroundSprite, nullptr,
                                           background);
}

bool ControlButton::init() {
    return initWithLabelAndBackgroundSprite(nullptr, nullptr);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* title, Scale9Sprite* background) {
    // The base init sets the content size to zero, so it has to run before the setters below,
    // which lay the button out.
    if (!Control::init()) return false;
    setTitleLabel(title);
    setBackgroundSprite(background);
    return true;
}

void ControlButton::replaceChild(Node*& slot, Node* node, int zOrder) {
    if (slot == node) return;
    // The new node is added before the old one is removed, and slot changes last. Passing the
    // current node does nothing, and null just empties the slot.
    if (node) addChild(node, zOrder);
    if (slot) removeChild(slot, true);
    slot = node;
}

void ControlButton::setTitleLabel(Node* title) {
    replaceChild(title_, title, 1);
    needsLayout();
}

void ControlButton::setBackgroundSprite(Scale9Sprite* background) {
    // A Scale9Sprite pointer cannot bind to the Node*& parameter, so a local copy stands in and
    // the member is updated afterwards.
    Node* slot = background_;
    replaceChild(slot, background, 0);
    background_ = background;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // Negative sizes count as 0, and a 0 leaves that dimension to the content: (-5, 40) is stored
    // as (0, 40), so the width follows the title plus margins.
    preferredSize_ = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    needsLayout();
}

void ControlButton::setZoomOnTouchDown(bool zoom) {
    zoomOnTouchDown_ = zoom;
    applyScale();
}

void ControlButton::needsLayout() {
    Size titleSize = title_ ? title_->getContentSize() : Size();
    Size size(std::max(preferredSize_.width, titleSize.width + 2 * kMarginH),
              std::max(preferredSize_.height, titleSize.height + 2 * kMarginV));
    // With neither title nor preferred size, the margins alone would decide the size, so the
    // background's original size is used instead.
    if (!title_ && preferredSize_ == Size() && background_) size = background_->getOriginalSize();
    setContentSize(size);
    const Point centre(size.width / 2, size.height / 2);
    if (background_) {
        background_->setPreferredSize(size);
        background_->setAnchorPoint(Point(0.5f, 0.5f));
        background_->setPosition(centre);
    }
    if (title_) {
        title_->setAnchorPoint(Point(0.5f, 0.5f));
        title_->setPosition(centre);
    }
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    applyScale();
}

void ControlButton::setScale(float scale) {
    scaleX_ = scaleY_ = scale;
    applyScale();
}

void ControlButton::setScaleX(float scale) {
    scaleX_ = scale;
    applyScale();
}

void ControlButton::setScaleY(float scale) {
    scaleY_ = scale;
    applyScale();
}

// The caller's scale is kept apart from the zoom, so repeated presses never accumulate. The Node
// setters are called explicitly because this class's own would call back into applyScale.
void ControlButton::applyScale() {
    const float zoom = zoomOnTouchDown_ && isHighlighted() ? kZoomScale : 1.0f;
    Node::setScaleX(scaleX_ * zoom);
    Node::setScaleY(scaleY_ * zoom);
}

// --- touches ---

bool ControlButton::ccTouchBegan(Touch* touch, Event*) {
    if (tracking_ || !canTakeTouch(touch)) return false;
    tracking_ = true;
    trackedTouch_ = touch->getID();
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    return true;
}

void ControlButton::ccTouchMoved(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    if (!isEnabled()) return;
    const bool inside = isTouchInside(touch);
    // The highlight still holds the previous position here: a finger sliding out gives
    // TouchDragExit once, then TouchDragOutside, and TouchDragEnter on its return.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(ControlEvent::TouchDragEnter);
    } else if (inside) {
        sendActionsForControlEvents(ControlEvent::TouchDragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(ControlEvent::TouchDragExit);
    } else {
        sendActionsForControlEvents(ControlEvent::TouchDragOutside);
    }
}

void ControlButton::ccTouchEnded(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    // Tracking and highlight are reset before handlers run, as they may remove the button.
    // Dropping the highlight also undoes the zoom, so the release is tested against the unzoomed
    // rectangle.
    tracking_ = false;
    setHighlighted(false);
    const bool inside = isTouchInside(touch) && isEnabled() && isVisibleWithAncestors();
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void ControlButton::ccTouchCancelled(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void ControlButton::onExit() {
    // Forgets the touch without sending an event; otherwise the button would refuse new touches
    // after being shown again.
    tracking_ = false;
    setHighlighted(false);
    Control::onExit();
}

}  // namespace engine
