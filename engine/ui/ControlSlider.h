#pragma once

#include <string>

#include "engine/ui/Control.h"

namespace engine {

class Sprite;

// A horizontal slider: a track, a progress sprite filling the track from its left end up to the
// thumb, and the thumb. The content size is the track's; scale the slider to size it on screen.
//
// Values run from the minimum at the track's left end to the maximum at its right end. The value is
// always kept within the allowed range ([minimum allowed, maximum allowed] inside [minimum, maximum]);
// setting the minimum or the maximum also sets the allowed value of that end. A touch that goes down
// on the slider (track or thumb) takes the value under the finger, and its moves go on doing so with
// the finger's x clamped to the track, so a drag past an end reads that end. Every change of the
// value, by touch or by setValue, sends ValueChanged; a value that stays the same sends nothing.
//
// One finger drags at a time. Lifting or cancelling the touch ends the drag; screens that claim
// touches themselves forward a cancel to the slider, and a touch that reaches it twice that way is
// handled once.
class ControlSlider : public Control {
public:
    // Null (logged) when a picture is missing.
    static ControlSlider* create(const std::string& trackFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    static ControlSlider* create(Sprite* track, Sprite* progress, Sprite* thumb);
    bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    float getValue() const { return value_; }
    void setValue(float value);
    float getMinimumValue() const { return minimum_; }
    void setMinimumValue(float value);
    float getMaximumValue() const { return maximum_; }
    void setMaximumValue(float value);
    float getMinimumAllowedValue() const { return minimumAllowed_; }
    void setMinimumAllowedValue(float value);
    float getMaximumAllowedValue() const { return maximumAllowed_; }
    void setMaximumAllowedValue(float value);

    Sprite* getBackgroundSprite() const { return track_; }
    Sprite* getProgressSprite() const { return progress_; }
    Sprite* getThumbSprite() const { return thumb_; }

    bool isDragging() const { return tracking_; }
    // The value a finger at this node-space point gives (before the allowed range).
    float valueForLocation(const Point& location) const;

    void setEnabled(bool enabled) override;
    bool isTouchInside(Touch* touch) const override;
    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

protected:
    void needsLayout() override;

private:
    float allowed(float value) const;
    void endDrag();

    Sprite* track_ = nullptr;  // children, owned through the tree
    Sprite* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    Rect progressRect_;  // the progress picture's whole rectangle
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    float minimumAllowed_ = 0;
    float maximumAllowed_ = 1;
    bool tracking_ = false;
    int trackedTouch_ = 0;
};

}  // namespace engine
