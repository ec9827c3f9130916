#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "tests/support/SaveDirFixture.h"
#include "tests/support/TouchInjector.h"
#include "ui/kit/AnimationLayer.h"
#include "ui/kit/CustomerLayer.h"
#include "ui/kit/DialogLayer.h"
#include "ui/kit/LoadingView.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/kit/WindowLayer.h"

namespace testing_support {

// The main scene in miniature, for every screen test: over SaveDirTest, with GameData (its gateway
// made), the audio engine and the audio switches fresh; files searched in the test's own package
// directory first, then in the built package (the kit's placeholder pictures and clip packages); the
// kit's presenter and the movie-clip stage
// loader installed (the loader is reset to null afterwards); the design size of a 320 x 480
// phone (or the tall 320 x 568 one); and a running scene holding the root layers made from the kit's
// classes, at their priorities and z orders, plus a page container (priority -300000, z 300000, touch
// off) to push screens on. GameData's windowLayer and dialogLayer point at the window and dialog
// layers. Derived fixtures choose the options in their constructor.
class ScreenFixture : public SaveDirTest {
public:
    struct Options {
        bool tall = false;    // 320 x 568 design, GameData::tallScreen set
        bool withGl = false;  // the GL context at the frame size, so frames draw
    };
    static constexpr int kPagePriority = -300000;
    static constexpr int kPageZOrder = 300000;

protected:
    ScreenFixture() = default;
    explicit ScreenFixture(Options options) : options_(options) {}
    void SetUp() override;
    void TearDown() override;

public:
    // --- the scene ---
    RiLoTopLayer* topLayer() const { return top_; }
    DialogLayer* dialogLayer() const { return dialogs_; }
    WindowLayer* windowLayer() const { return windows_; }
    CustomerLayer* pages() const { return pages_; }
    AnimationLayer* animationLayer() const { return animations_; }
    // The waiting view comes and goes as the main scene shows it for a request.
    LoadingView* showWaitingView();
    void hideWaitingView();
    LoadingView* waitingView() const { return waiting_; }

    // --- time: whole frames of kFrame ---
    // At least `seconds` of frames (rounded up to whole frames).
    void advance(double seconds);

    // --- touches through the real dispatcher ---
    // Who claimed a touch, in dispatch order; the first claimer is the taker (a scroll view that lets
    // touches pass on claims before the layer that swallows).
    struct TouchResult {
        std::vector<engine::TouchDelegate*> claimedBy;
        bool dispatchOn = true;
        engine::TouchDelegate* taker() const { return claimedBy.empty() ? nullptr : claimedBy.front(); }
        // "nobody", or the taker's class and tag.
        std::string describe() const;
    };
    // Down and up at a design point; the result is read while the finger is down.
    TouchResult tap(const engine::Point& at);
    // Taps the centre of the menu item tagged `tag` below `root` (a visible, enabled one), and checks
    // that its menu took the touch; otherwise fails saying why: no item, hidden, disabled, or the
    // layer that took the touch instead.
    ::testing::AssertionResult tapItem(engine::Node* root, int tag);

    TouchInjector touches;
    Options options_;

private:
    RiLoTopLayer* top_ = nullptr;
    DialogLayer* dialogs_ = nullptr;
    WindowLayer* windows_ = nullptr;
    CustomerLayer* pages_ = nullptr;
    AnimationLayer* animations_ = nullptr;
    LoadingView* waiting_ = nullptr;
};

// --- readers beside SceneQuery ---

// In the running scene and visible with every ancestor.
bool isShown(const engine::Node* node);
// The node's content rectangle in world (design) points.
engine::Rect worldBox(const engine::Node* node);
// True when the sprite shows the texture the cache holds for that file (textures keep no name).
bool showsTexture(const engine::Sprite* sprite, const std::string& file);
// A layer as the touch dispatcher sees it.
struct TouchState {
    bool enabled = false;     // the layer's own switch
    bool registered = false;  // in the dispatcher now
    int priority = 0;         // the dispatcher's priority when registered, else the layer's
};
TouchState touchStateOf(engine::Layer* layer);
// The dispatcher delivers touches (no hold keeps it off).
bool touchDispatchOn();
// The class of a touch delegate (demangled) and its tag when it is a node.
std::string describeDelegate(const engine::TouchDelegate* delegate);

}  // namespace testing_support
