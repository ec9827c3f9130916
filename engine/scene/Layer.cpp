/*
 * Ties a node's time in the running scene to its input registration, and adds a variant that
 * paints itself in one colour. The enabled flags record what the owner asked for, while
 * registration with the Director's dispatchers takes place in onEnter and onExit, or at once when
 * a flag changes on a running layer. The coloured layer keeps just a colour, an opacity and a
 * content size, and builds its quad from them at each draw.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/render/GLContext.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/ShaderCache.h"

namespace engine {

// --- Layer ---

bool Layer::init() {
    if (!Node::init()) return false;
    fillWindow();
    return true;
}

void Layer::onEnter() {
    // Registered before the children enter, so a parent layer sits ahead of its children among
    // delegates of equal priority.
    if (touchEnabled_) registerWithTouchDispatcher();
    // The separate registered flag tells whether the dispatcher already has this layer, so it is
    // not added twice.
    if (keypadEnabled_ && !keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        keypadRegistered_ = true;
    }
    Node::onEnter();
}

// Undoes both registrations before the node itself leaves, the reverse of the order in onEnter.
void Layer::onExit() {
    if (touchEnabled_) unregisterFromTouchDispatcher();
    if (keypadRegistered_) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        keypadRegistered_ = false;
    }
    Node::onExit();
}

void Layer::registerWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, true);
}

// Subclasses register in their own way, so removal does not assume how it was done.
void Layer::unregisterFromTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

// On a layer that is not running, just the flag changes, and the next onEnter does the
// registering.
void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterFromTouchDispatcher();
}

// For a layer that is not registered the value is just stored, to be used at the next
// registration.
void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    // Changing the priority in place keeps the claim on a touch in progress and the swallow flag
    // the layer registered with.
    if (touchEnabled_ && isRunning())
        Director::getInstance()->getTouchDispatcher()->setPriority(priority, this);
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) return;
    keypadEnabled_ = enabled;
    if (!isRunning()) return;
    KeypadDispatcher* keypad = Director::getInstance()->getKeypadDispatcher();
    if (enabled && !keypadRegistered_) {
        keypad->addDelegate(this);
        keypadRegistered_ = true;
    } else if (!enabled && keypadRegistered_) {
        keypad->removeDelegate(this);
        keypadRegistered_ = false;
    }
}

// --- LayerColor ---

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    // The lambda picks the overload: initWithColor has two forms, so its bare name would be
    // ambiguous as a template argument.
    return createObjectWith<LayerColor>(
        [](LayerColor* layer, const Color4B& c, float w, float h) { return layer->initWithColor(c, w, h); },
        color, width, height);
}

// Alpha 0 leaves a layer made without a colour invisible under the default blending until its
// opacity is raised.
bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Names the base version explicitly, since a plain init() would dispatch to LayerColor::init()
    // and recurse back here. The size set below replaces the one taken from the window.
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    opacity_ = color.a;
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::draw() {
    if (!hasContext()) return;
    const Size size = getContentSize();
    const Color4B c = getColor4B();
    // Strip order: lower left, lower right, upper left, upper right. The two triangles share the
    // diagonal between the middle two, so listing the corners around the outline would not fill
    // the rectangle.
    const V2F_C4B quad[4] = {
        {0, 0, c}, {size.width, 0, c}, {0, size.height, c}, {size.width, size.height, c}};
    drawColoredVertices(ShaderCache::getInstance().programForKey(ShaderCache::kPositionColor), blend_, quad,
                        4, PrimitiveMode::TriangleStrip);
}

}  // namespace engine
