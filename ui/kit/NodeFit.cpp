/*
 * Stretches a node to a wanted size through its two scales.
 */
#include "ui/kit/NodeFit.h"

#include "engine/scene/Node.h"

void scaleNodeToSize(engine::Node* node, float width, float height) {
    if (!node) return;
    const engine::Size size = node->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // Content of 50 by 20 fitted to 100 by 10 gets scales 2 and 0.5, replacing earlier ones.
    node->setScaleX(width / size.width);
    node->setScaleY(height / size.height);
}
