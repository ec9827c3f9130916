/*
 * Stacks nodes vertically in a content layer and shows them through a clip rectangle. Dragging
 * moves the content layer as a whole, within limits set by contentHeight_ and the clip size. Set
 * the clip size before addChildList, which uses it to choose the layout.
 */
#include "ui/kit/CustomerScissorLayer.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/scene/ClippingNode.h"

bool CustomerScissorLayer::init() {
    if (!CustomerLayer::init()) return false;
    content_ = engine::Layer::create();
    addChild(content_);
    contentHeight_ = 0;
    clipSize_ = engine::Director::getInstance()->getWinSize();
    return true;
}

void CustomerScissorLayer::addChildList(engine::Array* nodes) {
    content_->removeAllChildrenWithCleanup(true);
    content_->setPosition(0, 0);
    contentHeight_ = 0;
    if (!nodes || nodes->count() == 0) return;
    for (std::size_t i = 0; i < nodes->count(); ++i) {
        auto* node = dynamic_cast<engine::Node*>(nodes->objectAtIndex(i));
        // The running sum is cut to an integer at each step: two nodes of 10.5 give 10, then 20.
        // The tall layout below cuts y the same way, so its top agrees with this height.
        if (node) contentHeight_ = static_cast<int>(contentHeight_ + node->getContentSize().height);
    }
    // Taller than the clip: upwards from y 0. Shorter: hanging from the top edge, the last node at the top.
    const bool tall = contentHeight_ >= clipSize_.height;
    float y = 0;
    // With a clip of 300 and nodes of 100 and 50, y starts at 150; the nodes land at 150 and 250,
    // and the last one ends at 300.
    if (!tall) {
        y = clipSize_.height;
        for (std::size_t i = 0; i < nodes->count(); ++i)
            if (auto* node = dynamic_cast<engine::Node*>(nodes->objectAtIndex(i)))
                y -= node->getContentSize().height;
    }
    for (std::size_t i = 0; i < nodes->count(); ++i) {
        auto* node = dynamic_cast<engine::Node*>(nodes->objectAtIndex(i));
        if (!node) continue;
        node->setAnchorPoint(engine::Point(0, 0));
        node->setPosition(kNodeX, y);
        content_->addChild(node);
        y = tall ? static_cast<float>(static_cast<int>(y + node->getContentSize().height))
                 : y + node->getContentSize().height;
    }
}

void CustomerScissorLayer::appendChild(engine::Node* node) {
    if (!node) return;
    const int height = static_cast<int>(node->getContentSize().height);
    contentHeight_ += height;
    for (engine::Node* child : content_->getChildren())
        child->setPosition(child->getPositionX(), child->getPositionY() + static_cast<float>(height));
    node->setPosition(0, 0);
    content_->addChild(node);
}

void CustomerScissorLayer::ccTouchMoved(engine::Touch* touch, engine::Event*) {
    // Content that fits does not move. With content of 500 and a clip of 300, y may run from -200,
    // showing the top, to 0, showing the bottom.
    if (contentHeight_ <= clipSize_.height) return;
    const float newY = content_->getPositionY() + touch->getDelta().y;
    // A drag past either end is refused whole.
    if (newY > 0 || static_cast<int>(std::fabs(newY) + clipSize_.height) > contentHeight_) return;
    content_->setPosition(content_->getPositionX(), newY);
}

void CustomerScissorLayer::visit() {
    if (!isVisible()) return;
    // The push must be matched by the pop below, or the clip would stay on for whatever is drawn
    // next.
    engine::scissor::push(engine::Rect(getPosition(), clipSize_));
    CustomerLayer::visit();
    engine::scissor::pop();
}
