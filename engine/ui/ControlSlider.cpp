/*
 * Maps a value in a range to a thumb position, and a finger position back to a value. Touches pass
 * through valueForLocation to setValue, which limits the value, lays out the pictures and then
 * reports the change. The layout is derived from the value, the full range and the content size. A
 * drag belongs to one finger from ccTouchBegan until endDrag, and the other touch methods ignore
 * touches with a different ID.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

ControlSlider* ControlSlider::create(const std::string& trackFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
    Sprite* track = Sprite::create(trackFile);
    Sprite* progress = Sprite::create(progressFile);
    Sprite* thumb = Sprite::create(thumbFile);
    if (!track || !progress || !thumb) {
        log(LogLevel::Error, "slider: a picture is missing");
        return nullptr;
    }
    return create(track, progress, thumb);
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    return createObjectWith<ControlSlider>(&ControlSlider::initWithSprites, track, progress, thumb);
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    if (!track || !progress || !thumb || !Control::init()) return false;
    track_ = track;
    progress_ = progress;
    thumb_ = thumb;
    // Read before the first needsLayout, which narrows the sprite's own rectangle; later layouts
    // must cut from the whole picture.
    progressRect_ = progress->getTextureRect();
    setContentSize(track->getContentSize());
    track->setAnchorPoint(Point(0.5f, 0.5f));
    progress->setAnchorPoint(Point(0, 0.5f));
    thumb->setAnchorPoint(Point(0.5f, 0.5f));
    addChild(track, 0);
    addChild(progress, 1);
    addChild(thumb, 2);
    needsLayout();
    return true;
}

float ControlSlider::allowed(float value) const {
    // The allowed range is cut to [minimum, maximum]; a reversed one shrinks to its low end.
    float low = std::clamp(minimumAllowed_, minimum_, maximum_);
    // Using low as the lower bound keeps std::clamp's bounds in order: with a range of 0 to 10 and
    // allowed ends 4 and 2, both become 4, so 7 gives 4.
    float high = std::clamp(maximumAllowed_, low, maximum_);
    return std::clamp(value, low, high);
}

void ControlSlider::setValue(float value) {
    value = allowed(value);
    // Compared after limiting, so dragging on past an allowed end sends no repeats.
    if (value == value_) return;
    value_ = value;
    needsLayout();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void ControlSlider::setMinimumValue(float value) {
    minimum_ = value;
    minimumAllowed_ = value;
    // Must come before setValue, since allowed() needs minimum_ <= maximum_. Setting the minimum
    // to 5 on a 0 to 1 slider gives 5 to 5 and the value 5.
    if (maximum_ < minimum_) maximum_ = maximumAllowed_ = minimum_;
    setValue(value_);
    needsLayout();
}

void ControlSlider::setMaximumValue(float value) {
    maximum_ = value;
    maximumAllowed_ = value;
    if (minimum_ > maximum_) minimum_ = minimumAllowed_ = maximum_;
    setValue(value_);
    // setValue returns early for an unchanged value, yet its place moves with the range: 5 is
    // halfway along 0 to 10 but a quarter along 0 to 20.
    needsLayout();
}

void ControlSlider::setMinimumAllowedValue(float value) {
    minimumAllowed_ = value;
    setValue(value_);
}

void ControlSlider::setMaximumAllowedValue(float value) {
    maximumAllowed_ = value;
    setValue(value_);
}

void ControlSlider::needsLayout() {
    if (!track_) return;
    const Size size = getContentSize();
    const float range = maximum_ - minimum_;
    // An empty range puts the thumb at the left end instead of dividing by zero.
    const float percent = range > 0 ? std::clamp((value_ - minimum_) / range, 0.0f, 1.0f) : 0.0f;
    const float x = size.width * percent;
    track_->setPosition(Point(size.width / 2, size.height / 2));
    thumb_->setPosition(Point(x, size.height / 2));
    progress_->setPosition(Point(0, size.height / 2));
    // The progress shows its picture's left part up to the thumb.
    Rect shown = progressRect_;
    // Cut, not squeezed: on a 200 wide track with a 180 wide progress picture, half shows 100 and
    // full shows 180.
    shown.size.width = std::min(progressRect_.size.width, x);
    progress_->setTextureRect(shown, progress_->isTextureRectRotated(), shown.size);
}

// With width 200 and range 10 to 20, x = 50 gives 12.5 and x = -30 gives 10.
float ControlSlider::valueForLocation(const Point& location) const {
    const float width = getContentSize().width;
    const float percent = width > 0 ? std::clamp(location.x / width, 0.0f, 1.0f) : 0.0f;
    return minimum_ + percent * (maximum_ - minimum_);
}

void ControlSlider::setEnabled(bool enabled) {
    if (!enabled) endDrag();
    Control::setEnabled(enabled);
}

bool ControlSlider::isTouchInside(Touch* touch) const {
    const Point at = convertTouchToNodeSpace(touch);
    const Size& size = getContentSize();
    // The thumb may stand out of the track.
    return Rect(0, 0, size.width, size.height).containsPoint(at) || thumb_->boundingBox().containsPoint(at);
}

bool ControlSlider::ccTouchBegan(Touch* touch, Event*) {
    if (tracking_ || !canTakeTouch(touch)) return false;
    tracking_ = true;
    Retained<ControlSlider> self(this);
    trackedTouch_ = touch->getID();
    sendActionsForControlEvents(ControlEvent::TouchDown);
    // A TouchDown listener may have disabled the slider or removed it from the scene, which ends
    // the drag; the value then stays.
    if (tracking_) setValue(valueForLocation(convertTouchToNodeSpace(touch)));
    return true;
}

void ControlSlider::ccTouchMoved(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_ || !isEnabled()) return;
    setValue(valueForLocation(convertTouchToNodeSpace(touch)));
}

void ControlSlider::ccTouchEnded(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    Retained<ControlSlider> self(this);
    // Ended before sending, so listeners see isDragging() false and a second delivery of this
    // touch is ignored.
    endDrag();
    sendActionsForControlEvents(isTouchInside(touch) ? ControlEvent::TouchUpInside
                                                     : ControlEvent::TouchUpOutside);
}

void ControlSlider::ccTouchCancelled(Touch* touch, Event*) {
    if (!tracking_ || touch->getID() != trackedTouch_) return;
    Retained<ControlSlider> self(this);
    endDrag();
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void ControlSlider::endDrag() {
    tracking_ = false;
}

// A drag left on here would make ccTouchBegan refuse touches after the slider returns to a scene.
void ControlSlider::onExit() {
    endDrag();
    Control::onExit();
}

}  // namespace engine
