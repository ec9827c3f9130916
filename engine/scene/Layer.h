#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/render/GLStateCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

// Touches reach a layer one at a time, through a targeted delegate.
enum class TouchMode { OneByOne };

// A node that can take touches and the back key. It ignores its anchor for position (it sits at
// its lower-left corner), scales about its centre and takes the window size as content size in
// init. Touch and keypad start switched off; when switched on, the layer registers in onEnter and
// unregisters in onExit, so only layers of the running scene receive anything.
class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    ENGINE_CREATE_FUNC(Layer)
    bool init() override;

    void onEnter() override;
    void onExit() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Changing the priority of a registered layer re-registers it at once.
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return touchPriority_; }
    void setTouchMode(TouchMode mode) { touchMode_ = mode; }
    TouchMode getTouchMode() const { return touchMode_; }
    // Targeted at the layer's priority, swallowing; screens override it.
    virtual void registerWithTouchDispatcher();

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

private:
    void unregisterFromTouchDispatcher();

    bool touchEnabled_ = false;
    int touchPriority_ = 0;
    TouchMode touchMode_ = TouchMode::OneByOne;
    bool keypadEnabled_ = false;
    bool keypadRegistered_ = false;
};

// A layer filled with one colour. Opacity is the colour's alpha; the quad is drawn by the renderer.
class LayerColor : public Layer, public RGBAProtocol {
public:
    ENGINE_CREATE_FUNC(LayerColor)
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);

    Color3B getColor() const override { return color_; }
    void setColor(Color3B color) override { color_ = color; }
    uint8_t getOpacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }
    Color4B getColor4B() const { return Color4B(color_.r, color_.g, color_.b, opacity_); }

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // One quad of the content size in the layer's colour and opacity.
    void draw() override;

private:
    Color3B color_{0, 0, 0};
    uint8_t opacity_ = 0;
    BlendFunc blend_ = kBlendStraightAlpha;
};

}  // namespace engine
