/*
 * Saves the visible window as an image file, decodes that file and answers colour questions about
 * it in design points. The constructor does all the capturing and sets the scale and height that
 * at() needs to find a pixel; the two counters walk a rectangle through at(). If saving or
 * decoding fails, image_ stays null, sizes read 0 and every colour reads black, so check ok()
 * before trusting a count.
 */
#include "tests/support/ScreenShot.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Director.h"
#include "util/ScreenImage.h"

namespace testing_support {

bool nearColour(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// 0xff8000 gives 255, 128, 0; bits above the lowest 24 are dropped.
Rgb rgbFromHex(unsigned hex) {
    return Rgb{static_cast<int>((hex >> 16) & 0xff), static_cast<int>((hex >> 8) & 0xff),
               static_cast<int>(hex & 0xff)};
}

ScreenShot::ScreenShot(const std::string& name) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Point origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    path_ = saveScreenImage(engine::Rect(origin.x, origin.y, size.width, size.height), name, true);
    if (path_.empty()) return;
    image_ = engine::Image::createWithImageFile(path_);
    if (!image_ || size.width <= 0) {
        image_ = nullptr;
        return;
    }
    // Pixels per design point: an image 640 wide for a window 320 wide gives 2.
    scale_ = static_cast<float>(image_->getWidth()) / size.width;
    designHeight_ = size.height;
}

int ScreenShot::width() const {
    return image_ ? image_->getWidth() : 0;
}

int ScreenShot::height() const {
    return image_ ? image_->getHeight() : 0;
}

Rgb ScreenShot::at(float x, float y) const {
    if (!image_) return Rgb{};
    const int px = std::clamp(static_cast<int>(x * scale_), 0, image_->getWidth() - 1);
    // Image rows run down from the top while design y runs up, hence the flip. With height 480 and
    // scale 2, y 479.5 is row 1, and y 0 gives 960, clamped to 959. Points outside the window read
    // the nearest edge pixel.
    const int py = std::clamp(static_cast<int>((designHeight_ - y) * scale_), 0, image_->getHeight() - 1);
    uint8_t rgba[4];
    image_->pixelAt(px, py, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

int ScreenShot::countNear(const engine::Rect& rect, Rgb colour, int tolerance) const {
    int count = 0;
    // One image pixel in design points: at scale 2 the step is 0.5, so a 10 x 10 rectangle takes
    // 400 samples.
    const float step = 1.0f / scale_;
    for (float y = rect.origin.y; y < rect.origin.y + rect.size.height; y += step)
        for (float x = rect.origin.x; x < rect.origin.x + rect.size.width; x += step)
            if (nearColour(at(x, y), colour, tolerance)) ++count;
    return count;
}

int ScreenShot::countUnlike(const engine::Rect& rect, Rgb colour, int tolerance) const {
    int count = 0;
    const float step = 1.0f / scale_;
    for (float y = rect.origin.y; y < rect.origin.y + rect.size.height; y += step)
        for (float x = rect.origin.x; x < rect.origin.x + rect.size.width; x += step)
            if (!nearColour(at(x, y), colour, tolerance)) ++count;
    return count;
}

}  // namespace testing_support
