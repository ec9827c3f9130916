/*
 * Animates a node to a multiple of its remembered resting scale and back, both targets being
 * absolute scales computed from restX and restY.
 */
#include "ui/kit/PressScale.h"

#include "engine/scene/ActionInterval.h"

void PressScale::remember(engine::Node* node) {
    restX = node->getScaleX();
    restY = node->getScaleY();
}

void PressScale::press(engine::Node* node, float factor, bool rememberAlways) {
    // While the tagged action runs the node has an in-between scale, which must not be remembered
    // as the resting one.
    if (node->getActionByTag(kActionTag))
        node->stopActionByTag(kActionTag);
    else if (rememberAlways || restX == 0)
        remember(node);
    engine::Action* scale = engine::ScaleTo::create(kSeconds, restX * factor, restY * factor);
    scale->setTag(kActionTag);
    node->runAction(scale);
}

void PressScale::release(engine::Node* node) {
    // Without an earlier press the target below would be scale 0.
    if (restX == 0) remember(node);
    node->stopActionByTag(kActionTag);
    engine::Action* scale = engine::ScaleTo::create(kSeconds, restX, restY);
    scale->setTag(kActionTag);
    node->runAction(scale);
}

void PressScale::restore(engine::Node* node) {
    node->stopAllActions();
    if (restX == 0) return;
    node->setScaleX(restX);
    node->setScaleY(restY);
}
