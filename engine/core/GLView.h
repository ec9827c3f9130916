#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"

namespace engine {

// Letter-box: the whole design area is shown at its aspect ratio, centred, with bars on the
// leftover sides. The only policy the game uses.
enum class ResolutionPolicy { ShowAll };

// The surface the frame is shown on: its size in pixels and how design points map onto it.
// Frame pixels have their origin at the top left with y going down (as touches arrive); design
// points have theirs at the bottom left with y going up.
class GLView : public Object {
public:
    // A new view has the reference phone frame of 640 x 960 pixels and no design resolution yet
    // (design = frame, scale 1).
    GLView();
    bool init() { return true; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height,
                                 ResolutionPolicy policy = ResolutionPolicy::ShowAll);
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

    // The frame rectangle, in pixels from the bottom left, that the design area covers.
    const Rect& getViewPortRect() const { return viewport_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // The part of the design area that is on screen: all of it under the letter-box policy.
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;

    // Frame pixel (top-left origin) to design point, and back.
    Point convertToDesign(const Point& pixel) const;
    Point convertToFrame(const Point& designPoint) const;

private:
    void updateViewport();

    Size frameSize_{640, 960};
    Size designSize_{640, 960};
    bool hasDesignSize_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    Rect viewport_{0, 0, 640, 960};
    float scaleX_ = 1;
    float scaleY_ = 1;
};

}  // namespace engine
