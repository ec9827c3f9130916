/*
 * Reads one pixel's colour from a raw image block. Both readers go through pixelOffset, which
 * checks the arguments and rounds the point, and they return 0 when it yields -1.
 */
#include "util/PixelHelpers.h"

#include <cmath>

namespace {

// Offset of the pixel's first byte, or -1 when the point lies outside the block.
long long pixelOffset(const engine::Point& point, int width, int height, const unsigned char* pixels,
                      bool hasAlpha) {
    if (!pixels || width <= 0 || height <= 0) return -1;
    // NaN would pass every comparison below and reach the integer casts.
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return -1;
    const double x = std::round(static_cast<double>(point.x));
    const double y = std::round(static_cast<double>(point.y));
    // Tested after rounding: at width 100, x = 99.5 becomes 100 and is outside, while -0.4 becomes
    // column 0.
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    const long long bytesPerPixel = hasAlpha ? 4 : 3;
    // Point (2, 1) at width 10 with alpha gives (10 + 2) * 4 = 48.
    return (static_cast<long long>(y) * width + static_cast<long long>(x)) * bytesPerPixel;
}

}  // namespace

uint32_t getTouchAreaPixelRGB(const engine::Point& point, int width, int height, const unsigned char* pixels,
                              bool hasAlpha) {
    const long long offset = pixelOffset(point, width, height, pixels, hasAlpha);
    if (offset < 0) return 0;
    const unsigned char* p = pixels + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

uint32_t getTouchAreaPixelRGBA(const engine::Point& point, int width, int height, const unsigned char* pixels,
                               bool hasAlpha) {
    const long long offset = pixelOffset(point, width, height, pixels, hasAlpha);
    if (offset < 0) return 0;
    const uint32_t rgb = getTouchAreaPixelRGB(point, width, height, pixels, hasAlpha);
    return hasAlpha ? rgb | static_cast<uint32_t>(pixels[offset + 3]) << 24 : rgb;
}
