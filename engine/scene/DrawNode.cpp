/*
 * Queues filled shapes as a flat list of coloured triangles and submits the list in one call per
 * draw, keeping it until it is cleared.
 */
#include "engine/scene/DrawNode.h"

#include <cmath>

#include "engine/render/GLContext.h"
#include "engine/render/ShaderCache.h"

namespace engine {

namespace {
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f));
}
}  // namespace

void DrawNode::drawPolygon(const Point* vertices, size_t count, const Color4F& fill) {
    if (!vertices || count < 3) return;
    Color4B c(toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a));
    // Each step joins vertex 0 to one edge, so four corners give triangles 0-1-2 and 0-2-3, six
    // entries in all.
    for (size_t i = 1; i + 1 < count; ++i) {
        triangles_.push_back({vertices[0].x, vertices[0].y, c});
        triangles_.push_back({vertices[i].x, vertices[i].y, c});
        triangles_.push_back({vertices[i + 1].x, vertices[i + 1].y, c});
    }
}

void DrawNode::drawRect(const Point& origin, const Point& destination, const Color4F& fill) {
    const Point corners[4] = {origin, Point(destination.x, origin.y), destination,
                              Point(origin.x, destination.y)};
    drawPolygon(corners, 4, fill);
}

void DrawNode::draw() {
    if (triangles_.empty() || !hasContext()) return;
    drawColoredVertices(ShaderCache::getInstance().programForKey(ShaderCache::kPositionColor), blend_,
                        triangles_.data(), triangles_.size(), PrimitiveMode::Triangles);
}

}  // namespace engine
