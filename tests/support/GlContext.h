#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

namespace testing_support {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};
inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// RGBA pixels, rows top first.
struct PixelGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    // (0, 0) is the top-left pixel.
    Rgba at(int x, int y) const;
};

// The process's one GL context (never recreated: GL names held process-wide would go stale), with
// its frame buffer sized to `width` x `height` and bound. Tests that draw ASSERT on it: without a
// context they fail with the reason, they do not skip.
::testing::AssertionResult ensureGlContext(int width = 64, int height = 64);

// The bound frame buffer (or a rectangle of it in GL's bottom-up coordinates), rows top first.
PixelGrid readFramebuffer();
PixelGrid readFramebuffer(int x, int y, int width, int height);

// Clears the bound frame buffer to a colour.
void clearFramebuffer(Rgba color);

}  // namespace testing_support
