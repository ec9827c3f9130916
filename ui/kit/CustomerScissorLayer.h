#pragma once

#include "engine/base/Array.h"
#include "engine/base/Geometry.h"
#include "ui/kit/CustomerLayer.h"

// The chat list: nodes stacked in a content layer, drawn clipped to a rectangle at the layer's
// position, dragged vertically when they are taller than it. It claims touches by the CustomerLayer
// rule (visible with its ancestors; no hit test), so a hidden list lets them through.
class CustomerScissorLayer : public CustomerLayer {
public:
    static constexpr float kNodeX = 5;

    CUSTOMER_LAYER_CREATE(CustomerScissorLayer)
    bool init() override;

    void setScissorSize(const engine::Size& size) { clipSize_ = size; }
    const engine::Size& getScissorSize() const { return clipSize_; }
    // Replaces the content: shorter than the clip, the nodes hang from its top edge (the last one at
    // the top); otherwise node 0 lies at the bottom and each next one above it. Null only empties it.
    void addChildList(engine::Array* nodes);
    // Puts a node at the bottom, lifting the others by its height.
    void appendChild(engine::Node* node);

    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void visit() override;

    engine::Layer* getContent() const { return content_; }
    int getContentHeight() const { return contentHeight_; }

private:
    engine::Layer* content_ = nullptr;  // child
    int contentHeight_ = 0;
    engine::Size clipSize_;
};
