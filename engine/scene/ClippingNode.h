#pragma once

#include "engine/scene/Node.h"

namespace engine {

// Shows its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is drawn in the clipping node's space and is not a child. Clipping nodes nest, one
// stencil bit per level (eight levels).
class ClippingNode : public Node {
public:
    ENGINE_CREATE_FUNC(ClippingNode)
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;
    bool init() override { return Node::init(); }

    Node* getStencil() const { return stencil_; }
    void setStencil(Node* stencil);
    bool isInverted() const { return inverted_; }
    void setInverted(bool inverted) { inverted_ = inverted; }

    void onEnter() override;
    void onExit() override;
    void visit() override;

private:
    Node* stencil_ = nullptr;  // retained
    bool inverted_ = false;
};

// Scissor rectangles in design points, turned into frame pixels through the GL view (viewport
// origin + point x scale). Nested rectangles intersect; pop restores the outer one.
namespace scissor {
struct Mapping {
    Point origin;  // pixels
    float scaleX = 1;
    float scaleY = 1;
};
// The director sets the GL view's mapping each frame; render textures set theirs while drawing.
void setMapping(const Mapping& mapping);
const Mapping& mapping();
void push(const Rect& worldPoints);
void pop();
bool active();
}  // namespace scissor

}  // namespace engine
