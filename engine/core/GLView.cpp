/*
 * Keeps the mapping between a frame measured in pixels and a design area measured in points. Both
 * size setters refuse values that are not positive, store the new size and recompute one shared
 * scale and a centred viewport, which the two conversions then read. Until a design size is
 * accepted the design area follows the frame, so the scale stays 1.
 */
#include "engine/core/GLView.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

GLView::GLView() = default;

void GLView::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        log(LogLevel::Error, "GLView: frame size %gx%g refused", width, height);
        return;
    }
    frameSize_ = Size(width, height);
    if (!hasDesignSize_) designSize_ = frameSize_;
    updateViewport();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        log(LogLevel::Error, "GLView: design size %gx%g refused", width, height);
        return;
    }
    designSize_ = Size(width, height);
    hasDesignSize_ = true;
    policy_ = policy;
    updateViewport();
}

// A 640 x 960 design in a 1080 x 1920 frame takes min(1.6875, 2) = 1.6875, giving a 1080 x 1620
// viewport at (0, 150). The setters' size checks keep the divisors above zero.
void GLView::updateViewport() {
    // Letter-box: one scale for both axes, the smaller one, so the whole design area fits.
    float scale = std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
    scaleX_ = scale;
    scaleY_ = scale;
    float width = designSize_.width * scale;
    float height = designSize_.height * scale;
    viewport_ = Rect((frameSize_.width - width) / 2.0f, (frameSize_.height - height) / 2.0f, width, height);
}

Size GLView::getVisibleSize() const {
    return designSize_;
}

Point GLView::getVisibleOrigin() const {
    return Point(0, 0);
}

// Nothing is clamped: a pixel on a bar gives a point outside the design area.
Point GLView::convertToDesign(const Point& pixel) const {
    float fromBottom = frameSize_.height - pixel.y;
    return Point((pixel.x - viewport_.origin.x) / scaleX_, (fromBottom - viewport_.origin.y) / scaleY_);
}

Point GLView::convertToFrame(const Point& designPoint) const {
    float fromBottom = designPoint.y * scaleY_ + viewport_.origin.y;
    return Point(designPoint.x * scaleX_ + viewport_.origin.x, frameSize_.height - fromBottom);
}

}  // namespace engine
