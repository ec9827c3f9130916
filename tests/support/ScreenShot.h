#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/platform/Image.h"

namespace testing_support {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Every channel within `tolerance`.
bool nearColour(Rgb a, Rgb b, int tolerance = 12);
// A picture's flat colour written as RRGGBB.
Rgb rgbFromHex(unsigned hex);

// The running scene's whole visible window saved with saveScreenImage into the save directory and
// decoded again, read at design points (origin at the window's bottom left).
class ScreenShot {
public:
    explicit ScreenShot(const std::string& name);
    // Saved and decoded.
    bool ok() const { return image_ != nullptr; }
    const std::string& path() const { return path_; }
    int width() const;
    int height() const;

    Rgb at(float x, float y) const;
    // Pixels of the design rectangle near `colour`, and those unlike it.
    int countNear(const engine::Rect& rect, Rgb colour, int tolerance = 12) const;
    int countUnlike(const engine::Rect& rect, Rgb colour, int tolerance = 40) const;

private:
    std::string path_;
    engine::Retained<engine::Image> image_;
    float scale_ = 1;
    float designHeight_ = 0;
};

}  // namespace testing_support
