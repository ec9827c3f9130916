/*
 * Runs a layer's stack of child layers with sideways slides, and handles its touch priority,
 * dialog entrance and exit, and dim backdrop. For a push or replace, adopt parents the layer and
 * records its resting position, the slides start, and then the stack retains the layer. A pop
 * takes it off through dropFromStack, and removal from the tree follows at once or when the slide
 * ends. The stack and the tree each hold a reference, so the order in which the two are dropped
 * matters throughout.
 */
#include "ui/kit/CustomerLayer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "engine/platform/NotificationCenter.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"

namespace {

constexpr int kSlideActionTag = 0x5c1de;
constexpr int kDimZOrder = -10;
constexpr uint8_t kDimAlpha = 127;
constexpr float kDimTallOffsetY = -50.0f;
constexpr float kWindowOvershootY = 20.0f;
constexpr float kWindowSettleSeconds = 0.1f;

engine::Size visibleSize() {
    return engine::Director::getInstance()->getVisibleSize();
}

// One screen below the visible area.
float belowScreenY() {
    engine::Director* director = engine::Director::getInstance();
    return -(director->getVisibleOrigin().y + director->getVisibleSize().height);
}

engine::TouchHolds* holds() {
    return engine::Director::getInstance()->getTouchHolds();
}

}  // namespace

CustomerLayer::CustomerLayer() = default;

CustomerLayer::~CustomerLayer() {
    // Layers kept alive elsewhere must not go on pointing at this destroyed owner; the check
    // spares one that has since gone to another owner.
    for (CustomerLayer* layer : layerStack_) {
        if (layer->parentLayer_ == this) layer->parentLayer_ = nullptr;
        layer->release();
    }
}

bool CustomerLayer::init() {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
}

// --- touch ---

void CustomerLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(),
                                                                               true);
}

bool CustomerLayer::ccTouchBegan(engine::Touch*, engine::Event*) {
    return isVisibleWithAncestors();
}

void CustomerLayer::setTouchPriority(int priority) {
    engine::Layer::setTouchPriority(priority);
    resetItemTouchPriority(this, priority);
}

void CustomerLayer::resetItemTouchPriority(engine::Node* node, int priority) {
    // A copy: a screen's own setTouchPriority may change its children.
    const std::vector<engine::Node*> children = node->getChildren();
    for (engine::Node* child : children) {
        // With this priority at -1000, a nested screen at -10 and a menu at -1 inside it, the menu
        // first becomes -1001. The screen then becomes -1010 and, rebasing its own subtree, takes
        // the menu to -2011.
        resetItemTouchPriority(child, priority);
        auto* layer = dynamic_cast<engine::Layer*>(child);
        if (layer && layer->isTouchEnabled())
            layer->setTouchPriority(priority - std::abs(layer->getTouchPriority()));
    }
}

void CustomerLayer::onExit() {
    // A layer that leaves never keeps touches off.
    holds()->releaseOwner(this);
    exitHold_ = 0;
    engine::Layer::onExit();
}

// Releases the hold here too, because an exit slide cut short by cleanup may never reach
// showDownAniFinish.
void CustomerLayer::cleanup() {
    holds()->releaseOwner(this);
    exitHold_ = 0;
    engine::Layer::cleanup();
}

// --- slides ---

void CustomerLayer::runSlide(const engine::Point& to, std::function<void()> after) {
    // A new slide replaces one still running, so a late callback cannot undo it.
    stopActionByTag(kSlideActionTag);
    engine::Action* slide = engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, to),
                                                     engine::CallFunc::create(std::move(after)));
    slide->setTag(kSlideActionTag);
    runAction(slide);
}

void CustomerLayer::showPushLeftAni() {
    cViewWillAppear();
    setPosition(getPositionX() + visibleSize().width, getPositionY());
    runSlide(savedPosition_, [this] {
        setTouchEnabled(true);
        cViewDidAppear();
    });
}

// Slides from wherever the layer stands. One covered by an animated push rests at minus the
// visible width, so it comes back in from the left, say from x -640 to 0. The first layer pushed
// is already at its saved position: it does not move, but still gets its hooks and touch.
void CustomerLayer::showPushRightAni() {
    cViewWillAppear();
    runSlide(savedPosition_, [this] {
        setTouchEnabled(true);
        cViewDidAppear();
    });
}

void CustomerLayer::showPopLeftAni(bool detach) {
    cViewWillDisAppear();
    setTouchEnabled(false);
    runSlide(engine::Point(-visibleSize().width, getPositionY()), [this, detach] {
        if (detach) {
            // After a replace the tree may hold the last reference, so this call can destroy the
            // layer and nothing of it may be used afterwards.
            removeFromParentAndCleanup(true);
            return;
        }
        setVisible(false);
        cViewDidDisappear();
    });
}

void CustomerLayer::showPopRightAni() {
    setTouchEnabled(false);
    runSlide(engine::Point(visibleSize().width, getPositionY()),
             [this] { removeFromParentAndCleanup(true); });
}

// --- stack ---

bool CustomerLayer::isStacked(const CustomerLayer* layer) const {
    return std::find(layerStack_.begin(), layerStack_.end(), layer) != layerStack_.end();
}

// Leaves currentLayer_ and the parent link in the tree to the caller. A layer that is not stacked
// returns early, since there is no retain of this stack to give back.
void CustomerLayer::dropFromStack(CustomerLayer* layer) {
    auto it = std::find(layerStack_.begin(), layerStack_.end(), layer);
    if (it == layerStack_.end()) return;
    layerStack_.erase(it);
    if (layer->parentLayer_ == this) layer->parentLayer_ = nullptr;
    layer->release();
    layerStackChanged();
}

bool CustomerLayer::adopt(CustomerLayer* layer) {
    if (!layer || isStacked(layer) || layer->getParent()) return false;
    layer->parentLayer_ = this;
    // Taken before any slide moves the layer, as this is where later entrance slides end.
    layer->savedPosition_ = layer->getPosition();
    addChild(layer, kStackZOrder);
    return true;
}

void CustomerLayer::pushNormalLayer(CustomerLayer* layer, bool animated) {
    if (!adopt(layer)) return;
    if (animated) {
        if (currentLayer_) {
            currentLayer_->showPopLeftAni(false);
            layer->showPushLeftAni();
        } else {
            layer->showPushRightAni();
        }
    } else if (currentLayer_) {
        currentLayer_->setVisible(false);
    }
    currentLayer_ = layer;
    layer->retain();
    layerStack_.push_back(layer);
    layerStackChanged();
}

void CustomerLayer::popNormalLayer(CustomerLayer* layer, bool animated) {
    if (!layer) return;
    engine::Retained<CustomerLayer> keep(layer);
    if (layer != currentLayer_) {
        dropFromStack(layer);
        return;
    }
    // With A, B, C stacked and C popped, B is read from the second last place before C is erased.
    // It becomes current before dropFromStack, so layerStackChanged already sees it as such.
    if (layerStack_.size() > 1) {
        CustomerLayer* previous = layerStack_[layerStack_.size() - 2];
        currentLayer_ = previous;
        dropFromStack(layer);
        previous->setVisible(true);
        if (animated) {
            layer->showPopRightAni();
            previous->showPushRightAni();
        } else {
            layer->removeFromParentAndCleanup(true);
        }
        return;
    }
    dropFromStack(layer);
    layer->removeFromParentAndCleanup(true);
    currentLayer_ = nullptr;
}

void CustomerLayer::popCurNormalLayer(bool animated) {
    if (currentLayer_) popNormalLayer(currentLayer_, animated);
}

void CustomerLayer::replaceCurLayer(CustomerLayer* layer, bool animated) {
    if (!adopt(layer)) return;
    if (CustomerLayer* old = currentLayer_) {
        engine::Retained<CustomerLayer> keep(old);
        // The stack's reference goes now, while the tree keeps the old layer until its slide ends
        // and detaches it. The layers below stay hidden.
        if (animated) {
            old->showPopLeftAni(true);
            dropFromStack(old);
            layer->showPushLeftAni();
        } else {
            dropFromStack(old);
            old->removeFromParentAndCleanup(true);
        }
    } else if (animated) {
        layer->showPushRightAni();
    }
    currentLayer_ = layer;
    layer->retain();
    layerStack_.push_back(layer);
    layerStackChanged();
}

void CustomerLayer::popToTopLayer(bool flag) {
    if (!currentLayer_ || layerStack_.size() < 2) return;
    CustomerLayer* bottom = layerStack_.front();
    bottom->setVisible(true);
    if (bottom == currentLayer_) return;
    engine::Retained<CustomerLayer> oldTop(currentLayer_);
    engine::Retained<CustomerLayer> keepBottom(bottom);
    // A copy, because dropFromStack erases from layerStack_ during the loop. With A, B, C stacked
    // and flag false, B is removed at once, while C stays in the tree to slide out as A comes
    // back.
    const std::vector<CustomerLayer*> above(layerStack_.begin() + 1, layerStack_.end());
    for (CustomerLayer* layer : above) {
        engine::Retained<CustomerLayer> keep(layer);
        dropFromStack(layer);
        if (layer != oldTop.get() || flag) layer->removeFromParentAndCleanup(true);
    }
    currentLayer_ = bottom;
    if (!flag) {
        oldTop->showPopRightAni();
        bottom->showPushRightAni();
    }
}

// Without an owner the call goes to the current child, whose parentLayer_ is this layer, so it
// returns here as an animated pop.
void CustomerLayer::closeCurLayer() {
    if (parentLayer_)
        parentLayer_->popCurNormalLayer(true);
    else if (currentLayer_)
        currentLayer_->closeCurLayer();
}

void CustomerLayer::closeChildLayer() {
    if (parentLayer_ || currentLayer_) {
        closeCurLayer();
    } else if (!layerStack_.empty()) {
        layerStack_.back()->closeCurLayer();
    } else if (getChildrenCount() > 0) {
        removeAllChildrenWithCleanup(true);
    }
}

// The members are emptied first, so layerStackChanged sees an empty stack with no current layer.
// The stack's references are released last, which keeps the layers valid while the children are
// removed.
void CustomerLayer::clearAllChild() {
    std::vector<CustomerLayer*> stack;
    stack.swap(layerStack_);
    for (CustomerLayer* layer : stack) {
        if (layer->parentLayer_ == this) layer->parentLayer_ = nullptr;
    }
    currentLayer_ = nullptr;
    layerStackChanged();
    dimLayer_ = nullptr;
    removeAllChildrenWithCleanup(true);
    for (CustomerLayer* layer : stack) layer->release();
}

// --- window and dialog animations ---

void CustomerLayer::showWindowAni(bool withDim) {
    if (withDim) showBgColorLayer(0);
    setPosition(0, belowScreenY());
    runAction(engine::Sequence::create(
        engine::MoveTo::create(kSlideSeconds, engine::Point(0, kWindowOvershootY)),
        engine::MoveTo::create(kWindowSettleSeconds, engine::Point(0, 0)),
        engine::CallFuncN::create([this](engine::Node* node) { showWindowAniFinish(node); })));
}

void CustomerLayer::showWindowAniFinish(engine::Node*) {
    setPosition(0, 0);
}

// A second call while the hold is live reuses it; taking another would lose the first one's id.
// Observers go first, so notifications no longer reach a dialog on its way out.
void CustomerLayer::showDownAni(int mode) {
    engine::NotificationCenter::getInstance().removeAllObservers(this);
    // Ended by the finish, by leaving the scene or being cleaned up, or by the fallback.
    if (!exitHold_ || !holds()->isHolding(exitHold_))
        exitHold_ = holds()->hold(this, kExitHoldSeconds, "dialog exit");
    runAction(
        engine::Sequence::create(engine::MoveTo::create(kSlideSeconds, engine::Point(0, belowScreenY())),
                                 engine::CallFunc::create([this] { showDownAniFinish(); })));
    if (mode == 1 && dimLayer_) dimLayer_->runAction(engine::FadeTo::create(kSlideSeconds, 0));
}

// Removal comes last because it may destroy this layer.
void CustomerLayer::showDownAniFinish() {
    holds()->releaseHold(exitHold_);
    exitHold_ = 0;
    removeFromParentAndCleanup(true);
}

void CustomerLayer::showBgColorLayer(int mode) {
    engine::LayerColor* dim = nullptr;
    if (mode == 0) {
        dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimAlpha));
        dim->setPosition(0, 0);
    } else if (mode == 1) {
        const engine::Size visible = visibleSize();
        // With a visible height of 640 this spans y -50 to 1230 inside the layer. It moves with
        // the layer, so after a slide down by 640 it still reaches up to 590 on the screen.
        dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), visible.width, visible.height * 2);
        dim->setPosition(0, kDimTallOffsetY);
        dim->runAction(engine::FadeTo::create(kSlideSeconds, kDimAlpha));
    } else {
        return;
    }
    dim->setScale(1);
    addChild(dim, kDimZOrder);
    dimLayer_ = dim;
}

void CustomerLayer::hideBgColorLayer() {
    if (!dimLayer_) return;
    dimLayer_->removeFromParentAndCleanup(true);
    // Cleared so that a later hide or exit fade does not touch the removed layer.
    dimLayer_ = nullptr;
}
