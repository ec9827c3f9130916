#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/scene/Layer.h"

// The base of every screen, dialog and root layer.
//
// Touch: registered targeted and swallowing at its priority; it claims every touch while it and all
// its ancestors are visible (no hit test), so a visible screen blocks whatever lies below it. Its
// priority is pushed down to the layers and menus inside it (a menu at -128 inside a screen at
// -301000 ends at -301128).
//
// Navigation: a layer owns a stack of child layers (children at z 1000, the last one current) that
// it pushes, pops and replaces with 0.2 s slides. Covered layers are hidden and stay children.
// Animated slides call the view hooks: will/did disappear on the layer that slides out left, will/did
// appear on the layer that slides in; unanimated pushes and pops call none.
class CustomerLayer : public engine::Layer {
public:
    static constexpr int kStackZOrder = 1000;
    static constexpr float kSlideSeconds = 0.2f;
    // The longest a dialog's exit slide may keep touches off.
    static constexpr float kExitHoldSeconds = 1.0f;

    // Every screen's factory: the priority is stored before init, so registration uses it.
    template <typename T>
    static T* createWithPriority(int touchPriority) {
        T* layer = new T();
        layer->engine::Layer::setTouchPriority(touchPriority);
        if (layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    CustomerLayer();
    ~CustomerLayer() override;

    // --- hooks, in the order screens override them ---
    virtual void initSucc() {}
    // Closes this layer: its stack owner pops it with a slide; without one, the current child closes.
    virtual void closeCurLayer();
    virtual void cViewWillAppear() {}
    virtual void cViewDidAppear() {}
    virtual void cViewWillDisAppear() {}
    virtual void cViewDidDisappear() {}
    // Exit slide down off the screen, then removal; mode 1 also fades the dim layer. Touches stay off
    // until the layer has gone (or, at the latest, kExitHoldSeconds).
    virtual void showDownAni(int mode);
    virtual void showDownAniFinish();
    // Entrance from one screen below: to y 20 in 0.2 s, then to 0 in 0.1 s.
    virtual void showWindowAni(bool withDim);
    virtual void showWindowAniFinish(engine::Node* node);

    // --- engine overrides ---
    bool init() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Stores the priority, re-registers at once and rebases the layers and menus inside.
    void setTouchPriority(int priority) override;
    void keyBackClicked() override {}
    void onExit() override;
    void cleanup() override;

    // Every layer below `node` (depth first, children before their parent) with touch on gets
    // priority - |its priority|. Nested screens rebase their own subtree again.
    void resetItemTouchPriority(engine::Node* node, int priority);

    // --- navigation stack ---
    // Ignored when the layer is already stacked here or already has a parent.
    void pushNormalLayer(CustomerLayer* layer, bool animated);
    // A layer that is not current only leaves the stack; the only layer goes at once, unanimated.
    void popNormalLayer(CustomerLayer* layer, bool animated);
    void popCurNormalLayer(bool animated);
    // The current layer leaves; the layers below it stay on the stack.
    void replaceCurLayer(CustomerLayer* layer, bool animated);
    // Back to the bottom layer; flag true removes the top at once, false slides it out.
    void popToTopLayer(bool flag);
    // closeCurLayer, then the last stacked layer, then every child.
    void closeChildLayer();
    // Empties the stack, removes every child and forgets the dim layer.
    void clearAllChild();
    // Called whenever a layer joins or leaves this layer's stack.
    virtual void layerStackChanged() {}

    // --- dim layer ---
    // Mode 0: black alpha 127 over the window; mode 1: a taller one fading in from 0; others nothing.
    void showBgColorLayer(int mode);
    void hideBgColorLayer();

    CustomerLayer* getParentLayer() const { return parentLayer_; }
    CustomerLayer* getCurrentLayer() const { return currentLayer_; }
    const std::vector<CustomerLayer*>& getLayerStack() const { return layerStack_; }
    const engine::Point& getSavedPosition() const { return savedPosition_; }
    engine::LayerColor* getDimLayer() const { return dimLayer_; }

private:
    void showPushLeftAni();
    void showPushRightAni();
    void showPopLeftAni(bool detach);
    void showPopRightAni();
    void runSlide(const engine::Point& to, std::function<void()> after);
    bool isStacked(const CustomerLayer* layer) const;
    // Takes `layer` off the stack (releasing it) and forgets this as its owner.
    void dropFromStack(CustomerLayer* layer);
    // Steps 1 to 3 of a push or replace; false when the layer is refused.
    bool adopt(CustomerLayer* layer);

    engine::Point savedPosition_;
    CustomerLayer* parentLayer_ = nullptr;    // not owned
    CustomerLayer* currentLayer_ = nullptr;   // not owned; the last entry of the stack
    std::vector<CustomerLayer*> layerStack_;  // retained, bottom first
    engine::LayerColor* dimLayer_ = nullptr;  // held by the tree
    uint64_t exitHold_ = 0;
};

// Declares `static T* create(int touchPriority)`, the factory of every screen.
#define CUSTOMER_LAYER_CREATE(T)                                    \
    static T* create(int touchPriority) {                           \
        return CustomerLayer::createWithPriority<T>(touchPriority); \
    }
