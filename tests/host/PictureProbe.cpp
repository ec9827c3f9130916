/*
 * Samples a picture's frame in a screenshot on a 6 x 6 grid and counts the points whose colour
 * fits the picture's file. Each grid point becomes a screenshot pixel, is dropped if it lies
 * outside the shot or under a later picture, and is then mapped back to a file pixel, whose 3 x 3
 * neighbourhood gives the accepted colour range. Both mappings run linearly between the record's
 * corners, so a reversed frame or texel rectangle expresses a flip without a special case.
 */
#include "tests/host/PictureProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/platform/Image.h"

namespace host_test {

namespace {

// Points per side of the grid.
constexpr int kGrid = 6;
// Bilinear filtering mixes neighbouring pixels of the file; a screenshot pixel may also be off by a
// rounding step.
constexpr int kTolerance = 12;
constexpr int kOpaque = 250;

// The corners may come in either order, so they are sorted first. The right and bottom edges are
// left out, so a point on an edge shared by two pictures belongs to one of them.
bool covers(const Json::Value& picture, float x, float y) {
    const Json::Value& f = picture["frame"];
    const float left = std::min(f[0].asFloat(), f[2].asFloat()), right = std::max(f[0].asFloat(), f[2].asFloat());
    const float top = std::min(f[1].asFloat(), f[3].asFloat()), bottom = std::max(f[1].asFloat(), f[3].asFloat());
    return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

ProbeCount probePicture(const engine::Image& shot, const engine::Image& file, const Json::Value& picture,
                        const Json::Value& later) {
    ProbeCount count;
    const Json::Value& f = picture["frame"];
    const Json::Value& t = picture["texels"];
    const float x0 = f[0].asFloat(), y0 = f[1].asFloat(), x1 = f[2].asFloat(), y1 = f[3].asFloat();
    const float u0 = t[0].asFloat(), v0 = t[1].asFloat(), u1 = t[2].asFloat(), v1 = t[3].asFloat();
    // A frame without width or height would divide by zero below; it reports no points tried.
    if (x1 == x0 || y1 == y0) return count;
    for (int row = 0; row < kGrid; ++row)
        for (int column = 0; column < kGrid; ++column) {
            const int px = static_cast<int>(std::floor(x0 + (x1 - x0) * (static_cast<float>(column) + 0.5f) / kGrid));
            const int py = static_cast<int>(std::floor(y0 + (y1 - y0) * (static_cast<float>(row) + 0.5f) / kGrid));
            if (px < 0 || py < 0 || px >= shot.getWidth() || py >= shot.getHeight()) continue;
            // The texel is worked out from the centre of the pixel really read, not from the grid
            // point, which the rounding down may have moved.
            const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
            bool hidden = false;
            for (const Json::Value& above : later) hidden = hidden || covers(above, cx, cy);
            if (hidden) continue;
            const float u = u0 + (cx - x0) / (x1 - x0) * (u1 - u0);
            const float v = v0 + (cy - y0) / (y1 - y0) * (v1 - v0);
            const int tu = static_cast<int>(std::floor(u)), tv = static_cast<int>(std::floor(v));
            // The file's colours around that pixel.
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            bool opaque = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int fx = std::clamp(tu + dx, 0, file.getWidth() - 1);
                    const int fy = std::clamp(tv + dy, 0, file.getHeight() - 1);
                    uint8_t p[4];
                    file.pixelAt(fx, fy, p);
                    // One see-through neighbour is enough to drop the point, as the background
                    // could mix into its colour.
                    opaque = opaque && p[3] >= kOpaque;
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], static_cast<int>(p[c]));
                        high[c] = std::max(high[c], static_cast<int>(p[c]));
                    }
                }
            if (!opaque) continue;
            ++count.tried;
            uint8_t s[4];
            shot.pixelAt(px, py, s);
            bool close = true;
            // With a file range of 30 to 30, a screenshot value from 18 to 42 passes.
            for (int c = 0; c < 3; ++c) close = close && s[c] + kTolerance >= low[c] && s[c] <= high[c] + kTolerance;
            if (close) {
                ++count.matched;
            } else if (count.firstMiss.empty()) {
                char text[200];
                std::snprintf(text, sizeof text,
                              "(%d, %d) shows %d,%d,%d; around the file's (%d, %d): %d-%d, %d-%d, %d-%d", px, py, s[0],
                              s[1], s[2], tu, tv, low[0], high[0], low[1], high[1], low[2], high[2]);
                count.firstMiss = text;
            }
        }
    return count;
}

}  // namespace host_test
