/*
 * Builds the layers of a running game screen over an empty scene and lets tests touch it as a
 * player would. SetUp resets the shared game objects, sets the screen size, then stacks the page,
 * window, dialog, animation and top layers, and GameData is told where the window and dialog
 * layers are. Tests move time with advance() and send touches with tap() or tapItem(), which
 * report who claimed the touch. The free functions below answer what is shown, where it is and
 * which delegate listens. TearDown undoes this in an order that matters.
 */
#include "tests/support/ScreenFixture.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "net/QFResourceCenter.h"
#include "tests/support/GlContext.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/WidgetActions.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/kit/ScreenKit.h"
#include "ui/kit/WindowLayer.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "util/AudioManager.h"

namespace testing_support {

namespace {

engine::TouchDispatcher* dispatcher() {
    return engine::Director::getInstance()->getTouchDispatcher();
}

// The scene holds the layer; the returned pointer owns nothing and is good for as long as the
// layer stays in the scene.
template <typename T>
T* addRoot(engine::Node* scene, int priority, int zOrder) {
    T* layer = T::create(priority);
    scene->addChild(layer, zOrder);
    return layer;
}

}  // namespace

void ScreenFixture::SetUp() {
    SaveDirTest::SetUp();
    GameData::resetInstance();
    engine::AudioEngine::resetInstance();
    riloAudio::AudioManager::resetInstance();
    // The test's own package files first, then the built package with the kit's pictures.
    engine::FileUtils::getInstance().setSearchPaths({"", std::string(RILO_TEST_PACKAGE_DIR) + "/"});

    GameData* game = GameData::getInstance();
    // Set ahead of initialize(), so the flag is already in place when it runs.
    game->tallScreen = options_.tall;
    game->initialize();
    if (options_.tall) {
        engine::GLView* view = director()->getOpenGLView();
        // 640 / 320 and 1136 / 568 are both 2, so ShowAll scales evenly and leaves no borders.
        view->setFrameSize(640, 1136);
        view->setDesignResolutionSize(320, 568, engine::ResolutionPolicy::ShowAll);
    }
    registerScreenKit();
    registerMovieClipStageLoader();

    engine::Node* root = scene();
    pages_ = CustomerLayer::createWithPriority<CustomerLayer>(kPagePriority);
    pages_->setTouchEnabled(false);
    root->addChild(pages_, kPageZOrder);
    windows_ = addRoot<WindowLayer>(root, WindowLayer::kTouchPriority, WindowLayer::kZOrder);
    dialogs_ = addRoot<DialogLayer>(root, DialogLayer::kTouchPriority, DialogLayer::kZOrder);
    animations_ = addRoot<AnimationLayer>(root, AnimationLayer::kTouchPriority, AnimationLayer::kZOrder);
    top_ = addRoot<RiLoTopLayer>(root, RiLoTopLayer::kTouchPriority, RiLoTopLayer::kZOrder);
    game->windowLayer = windows_;
    game->dialogLayer = dialogs_;

    if (options_.withGl) {
        // Read after the tall-screen change above, so the context gets the size in force, 640 x
        // 1136 on a tall screen.
        const engine::Size frame = director()->getOpenGLView()->getFrameSize();
        ASSERT_TRUE(ensureGlContext(static_cast<int>(frame.width), static_cast<int>(frame.height)));
    }
    drainPool();
}

// GameData's layer pointers and the waiting view are forgotten before the base class takes the
// engine down, so nothing here still points at layers that have gone. The shared game objects are
// reset last.
void ScreenFixture::TearDown() {
    GameData* game = GameData::getInstance();
    game->windowLayer = nullptr;
    game->dialogLayer = nullptr;
    game->setMessagePresenter(nullptr);
    waiting_ = nullptr;
    SaveDirTest::TearDown();
    QFResourceCenter::setStageLoader(nullptr);
    engine::TextureCache::getInstance().removeAllTextures();
    GameData::resetInstance();
    engine::AudioEngine::resetInstance();
    riloAudio::AudioManager::resetInstance();
}

// Made on first use; later calls return the same view until hideWaitingView() removes it.
LoadingView* ScreenFixture::showWaitingView() {
    if (!waiting_)
        waiting_ = addRoot<LoadingView>(scene(), LoadingView::kTouchPriority, LoadingView::kZOrder);
    return waiting_;
}

void ScreenFixture::hideWaitingView() {
    if (waiting_) waiting_->removeFromParentAndCleanup(true);
    waiting_ = nullptr;
}

void ScreenFixture::advance(double seconds) {
    // Rounds up to whole frames, so 3.2 frames' worth of time runs 4. The small subtraction
    // absorbs floating-point error: a quotient of 3.0000000004 still gives 3 frames. Negative
    // times run none.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-6));
    step(std::max(frames, 0));
}

std::string ScreenFixture::TouchResult::describe() const {
    if (!dispatchOn) return "nobody (touch dispatch is off)";
    return taker() ? describeDelegate(taker()) : "nobody";
}

ScreenFixture::TouchResult ScreenFixture::tap(const engine::Point& at) {
    TouchResult result;
    // Read before the touch begins, because a handler may switch dispatch on or off.
    result.dispatchOn = touchDispatchOn();
    const int id = touches.begin(at);
    // The claimers are asked for while the touch is still down, between begin and end.
    result.claimedBy = dispatcher()->claimersOf(id);
    touches.end(id);
    return result;
}

::testing::AssertionResult ScreenFixture::tapItem(engine::Node* root, int tag) {
    // The first node with the tag decides: if it is not a menu item, the search does not go on to
    // a later one.
    auto* item = dynamic_cast<engine::MenuItem*>(findByTag(root, tag));
    if (!item) return ::testing::AssertionFailure() << "no menu item tagged " << tag;
    if (!isShown(item)) return ::testing::AssertionFailure() << "menu item " << tag << " is hidden";
    if (!item->isEnabled()) return ::testing::AssertionFailure() << "menu item " << tag << " is disabled";
    // The tap may run a callback that removes the item, so a reference is held. Its menu is looked
    // up beforehand for the same reason.
    engine::Retained<engine::MenuItem> keep(item);
    auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
    TouchResult result = tap(worldCentre(item));
    // Success means that the item's own menu took the touch. A layer lying above and claiming it
    // first makes this fail, and the message names that layer.
    if (!menu || result.taker() != static_cast<engine::TouchDelegate*>(menu))
        return ::testing::AssertionFailure()
               << "menu item " << tag << ": the touch went to " << result.describe();
    return ::testing::AssertionSuccess();
}

bool isShown(const engine::Node* node) {
    return node && node->isRunning() && node->isVisibleWithAncestors();
}

// The upright box round the node in world space. All four corners are converted because under
// rotation a different corner can be the extreme: a 10 x 20 node turned by 90 degrees gives a box
// of 20 x 10. The node must not be null.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const engine::Point corners[4] = {node->convertToWorldSpace(engine::Point(0, 0)),
                                      node->convertToWorldSpace(engine::Point(size.width, 0)),
                                      node->convertToWorldSpace(engine::Point(0, size.height)),
                                      node->convertToWorldSpace(engine::Point(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const engine::Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

// Compares texture objects, not pixels. The file is looked up in the cache under its full path, so
// a file with no texture there answers false.
bool showsTexture(const engine::Sprite* sprite, const std::string& file) {
    if (!sprite) return false;
    const std::string path = engine::FileUtils::getInstance().fullPathForFilename(file);
    engine::Texture2D* texture = engine::TextureCache::getInstance().textureForKey(path);
    return texture && sprite->getTexture() == texture;
}

TouchState touchStateOf(engine::Layer* layer) {
    TouchState state;
    if (!layer) return state;
    state.enabled = layer->isTouchEnabled();
    int priority = 0;
    state.registered = dispatcher()->priorityOf(layer, priority);
    // For a registered layer the dispatcher's priority is reported, as that is the one it holds
    // for delivery; otherwise the layer's own setting is. A null layer gives the default state.
    state.priority = state.registered ? priority : layer->getTouchPriority();
    return state;
}

bool touchDispatchOn() {
    return dispatcher()->isDispatchEvents();
}

// Names the delegate by its dynamic type, for failure messages. With a typical name such as
// "11WindowLayer", demangling gives "WindowLayer"; if it fails, the raw name is used.
std::string describeDelegate(const engine::TouchDelegate* delegate) {
    if (!delegate) return "nobody";
    const char* mangled = typeid(*delegate).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // A delegate need not be a node, so the tag is added only when this cast succeeds and a tag
    // has been set.
    if (const auto* node = dynamic_cast<const engine::Node*>(delegate)) {
        if (node->getTag() != engine::Node::kInvalidTag) name += " tagged " + std::to_string(node->getTag());
    }
    return name;
}

}  // namespace testing_support
