/*
 * Collects toasts as they are asked for and shows them together at the next frame. Scheduling
 * update in init is what drives this: a toast added between two frames waits in the queue, which
 * showColumn empties, and its label and band come back to removeLabel when their rise ends.
 */
#include "ui/kit/TopLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "ui/kit/Toasts.h"

namespace {

constexpr const char* kBandImage = "ui/common/piaoBg.png";

}  // namespace

bool TopLayer::init() {
    if (!CustomerLayer::init()) return false;
    setTouchEnabled(false);
    scheduleUpdate();
    return true;
}

bool TopLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return false;
}

void TopLayer::addShowPiao(const std::string& text, int good) {
    queue_.emplace_back(toasts::makeLabel(text, good));
}

void TopLayer::update(float) {
    if (queue_.empty()) return;
    // The screen's centre, with the band across the visible width.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Cut to whole units: a width of 375 gives 187, not 187.5.
    const toasts::Column column{
        engine::Point(std::trunc(visible.width * 0.5f), std::trunc(visible.height * 0.5f)), kBandImage,
        visible.width};
    toasts::showColumn(this, queue_, column, [this](engine::Node* node) { removeLabel(node); });
}

void TopLayer::removeLabel(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void TopLayer::showVisibleLabel(engine::Node* node) {
    if (node) node->setVisible(true);
}

void TopLayer::removeUnuserLayer() {
    removeAllChildrenWithCleanup(true);
}
