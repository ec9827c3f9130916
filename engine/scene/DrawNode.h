#pragma once

#include <vector>

#include "engine/base/Color.h"
#include "engine/render/QuadRenderer.h"
#include "engine/scene/Node.h"

namespace engine {

// Filled shapes in the node's space, drawn with the position-colour program in one call.
// Polygons are convex (they are drawn as fans).
class DrawNode : public Node {
public:
    ENGINE_CREATE_FUNC(DrawNode)
    bool init() override { return Node::init(); }

    void drawPolygon(const Point* vertices, size_t count, const Color4F& fill);
    // The rectangle between two opposite corners.
    void drawRect(const Point& origin, const Point& destination, const Color4F& fill);
    void clear() { triangles_.clear(); }
    size_t triangleCount() const { return triangles_.size() / 3; }

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    void draw() override;

private:
    std::vector<V2F_C4B> triangles_;
    BlendFunc blend_ = kBlendStraightAlpha;
};

}  // namespace engine
