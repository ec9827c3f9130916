/*
 * Drives the frame loop and the changes of scene. Calls that replace, push or pop a scene edit the
 * stack at once but only record the next scene; drawScene makes the switch at the start of a later
 * frame, so a scene is not exited from inside its own callback. The stack, the running scene and
 * the next scene each hold their own reference, so one scene may be retained several times. Ending
 * works the same way: end() stops the loop and the following step tears the scenes down. The first
 * getInstance call must come from the main thread, because init records the calling thread as
 * such.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/ActionManager.h"
#include "engine/core/GLView.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "engine/render/GLContext.h"
#include "engine/render/Matrix.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"

namespace engine {

Director* Director::instance_ = nullptr;

Director* Director::getInstance() {
    if (!instance_) {
        // Stored before init runs, so a getInstance call made during set-up gets this object
        // instead of building another.
        instance_ = new Director();
        instance_->init();
    }
    return instance_;
}

void Director::resetInstance() {
    if (!instance_) return;
    Director* old = instance_;
    // Scenes leave while the director is still reachable: their clean-up talks to the scheduler.
    old->tearDownScenes();
    instance_ = nullptr;
    old->release();
}

Director::Director() = default;

bool Director::init() {
    markMainThread();
    scheduler_ = new Scheduler();
    actionManager_ = new ActionManager();
    touchDispatcher_ = new TouchDispatcher();
    keypadDispatcher_ = new KeypadDispatcher();
    // Needs the dispatcher and the scheduler, so it is created after both.
    touchHolds_ = new TouchHolds(touchDispatcher_, scheduler_);
    glView_ = new GLView();
    return true;
}

Director::~Director() {
    // Does nothing when resetInstance has already torn the scenes down, since that left the stack
    // and both scene pointers empty.
    tearDownScenes();
    // Holds first (they retain their owners), then the dispatchers: they hold layers, whose actions
    // and selectors the managers hold.
    touchHolds_->releaseAll();
    touchHolds_->release();
    keypadDispatcher_->release();
    touchDispatcher_->release();
    actionManager_->release();
    scheduler_->release();
    glView_->release();
}

void Director::setOpenGLView(GLView* view) {
    if (!view || view == glView_) return;
    view->retain();
    glView_->release();
    glView_ = view;
}

// --- sizes ---

Size Director::getWinSize() const {
    return glView_->getDesignResolutionSize();
}

Size Director::getWinSizeInPixels() const {
    // With a 320 x 480 design and a scale factor of 2 this gives 640 x 960.
    return getWinSize() * contentScaleFactor_;
}

Size Director::getVisibleSize() const {
    return glView_->getVisibleSize();
}

Point Director::getVisibleOrigin() const {
    return glView_->getVisibleOrigin();
}

void Director::setContentScaleFactor(float scale) {
    if (scale <= 0) {
        log(LogLevel::Error, "Director: content scale %g refused", scale);
        return;
    }
    contentScaleFactor_ = scale;
}

// --- frame loop ---

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0) {
        log(LogLevel::Error, "Director: animation interval %g refused", seconds);
        return;
    }
    animationInterval_ = seconds;
}

bool Director::step(double dt) {
    if (!checkMainThread("Director::step")) return false;
    // Tested before the animating check: end() has already stopped the loop, so the other order
    // would return early and never reach the teardown. This step reports false because no frame is
    // drawn.
    if (endRequested_) {
        endRequested_ = false;
        tearDownScenes();
        return false;
    }
    if (!animating_ || ended_) return false;
    drawScene(static_cast<float>(dt));
    ++totalFrames_;
    totalTime_ += dt;
    return true;
}

void Director::drawScene(float dt) {
    // Drained before the scene check, so a scene change asked for by a queued task happens in this
    // same frame. One asked for by a scheduled callback or an action below waits for the next
    // frame.
    MainThreadQueue::shared().drain();
    if (nextScene_) switchToNextScene();

    // Pausing does not skip the passes; they still run, with no time going by.
    float frameDt = paused_ ? 0.0f : dt;
    scheduler_->update(frameDt);
    actionManager_->update(frameDt);

    drawCallsInFrame_ = 0;
    // Without a GL context only the frame set-up is skipped; the scene is still visited.
    if (hasContext()) beginFrame();
    if (runningScene_) {
        Retained<Scene> keep(runningScene_);
        runningScene_->visit();
    }
    drawCallsLastFrame_ = drawCallsInFrame_;

    // Last, so objects autoreleased during the frame stay valid until its end.
    AutoreleasePool::getInstance().drain();
}

void Director::beginFrame() {
    // The whole frame, letter-box bars included, is cleared; the design area is drawn into the
    // letter-box rectangle with an orthographic projection of design points.
    GLContext* context = GLContext::current();
    if (context) context->bindFrame();
    // glClear honours the scissor box, so a box left over from the previous frame would leave part
    // of the screen uncleared. The viewport does not limit the clear, which is how the bars get
    // cleared too.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const Rect viewport = glView_->getViewPortRect();
    glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
               static_cast<GLsizei>(viewport.size.width), static_cast<GLsizei>(viewport.size.height));
    const Size design = getWinSize();
    MatrixStack::projection().load(Mat4::orthographic(0, design.width, 0, design.height, -1024, 1024));
    MatrixStack::modelView().loadIdentity();
    scissor::setMapping({viewport.origin, glView_->getScaleX(), glView_->getScaleY()});
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

// --- scenes ---

void Director::runWithScene(Scene* scene) {
    if (!checkMainThread("Director::runWithScene")) return;
    if (!scene) return;
    if (runningScene_ || !sceneStack_.empty()) {
        log(LogLevel::Error, "Director::runWithScene: a scene is already running");
        return;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    // Nothing to leave yet, so the first scene enters at once.
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!checkMainThread("Director::replaceScene")) return;
    if (!scene) return;
    if (sceneStack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Retained before the old top is released, so replacing a scene with itself cannot free it. If
    // the old top is running, runningScene_ keeps it alive until the switch.
    scene->retain();
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    setNextScene(scene, true);
}

void Director::pushScene(Scene* scene) {
    if (!checkMainThread("Director::pushScene")) return;
    if (!scene) return;
    if (sceneStack_.empty()) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    sceneStack_.push_back(scene);
    setNextScene(scene, false);
}

void Director::popScene() {
    if (!checkMainThread("Director::popScene")) return;
    if (sceneStack_.empty()) return;
    Scene* top = sceneStack_.back();
    // Removed from the stack before setNextScene, which searches the stack to decide whether a
    // pending scene is still wanted. Example: with A running, push B and pop it in the same frame.
    // The stack is back to A alone, so B is cleaned up without ever entering, A becomes the next
    // scene, and the switch finds it already running.
    sceneStack_.pop_back();
    if (sceneStack_.empty()) {
        top->release();
        end();
        return;
    }
    setNextScene(sceneStack_.back(), true);
    top->release();
}

void Director::setNextScene(Scene* scene, bool cleanupRunning) {
    // Retained first, since the scene may be the very one released below as the previous request.
    scene->retain();
    if (nextScene_) {
        // A scene asked for earlier in this frame that will never run: drop what it scheduled.
        bool stillWanted = nextScene_ == runningScene_ ||
                           std::find(sceneStack_.begin(), sceneStack_.end(), nextScene_) != sceneStack_.end();
        if (!stillWanted && !nextScene_->isRunning()) nextScene_->cleanup();
        nextScene_->release();
    }
    nextScene_ = scene;
    cleanupRunningOnSwitch_ = cleanupRunning;
}

void Director::switchToNextScene() {
    Scene* next = nextScene_;  // its reference passes to runningScene_
    // Cleared before any callback, so a scene change requested from onExit or onEnter is kept for
    // the next frame instead of being overwritten here.
    nextScene_ = nullptr;
    // Happens when a push is undone by a pop before the switch. The scene carries on without exit
    // or enter, and only the extra reference is dropped.
    if (next == runningScene_) {
        next->release();
        return;
    }
    if (runningScene_) {
        Scene* old = runningScene_;
        runningScene_ = nullptr;
        // The old scene exits, and is cleaned up if asked, before the new one enters, so the two
        // are not active together.
        old->onExit();
        if (cleanupRunningOnSwitch_) old->cleanup();
        old->release();
    }
    runningScene_ = next;
    next->onEnter();
}

Scene* Director::getRunningScene() const {
    return runningScene_;
}

void Director::end() {
    // Later calls are ignored, so the hook runs once. The flag stays set, and step refuses further
    // frames even if startAnimation is called.
    if (ended_) return;
    ended_ = true;
    endRequested_ = true;
    stopAnimation();
    log(LogLevel::Info, "Director: end");
    if (endHook_) endHook_();
}

// Each pointer and the stack are emptied before the scenes they held are called, which also makes
// a second teardown harmless. Example: A runs and B was just pushed, so the stack is A, B and the
// next scene is B. A exits and is cleaned, B is cleaned once, then each is released twice, once
// per reference held.
void Director::tearDownScenes() {
    Scene* running = runningScene_;
    runningScene_ = nullptr;
    if (running) {
        running->onExit();
        running->cleanup();
    }
    std::vector<Scene*> stack;
    stack.swap(sceneStack_);
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    // Covered and never-entered scenes still hold selectors and actions (paused): drop them too.
    std::vector<Scene*> cleaned;
    auto cleanOnce = [&cleaned, running](Scene* scene) {
        if (scene == running || std::find(cleaned.begin(), cleaned.end(), scene) != cleaned.end()) return;
        cleaned.push_back(scene);
        scene->cleanup();
    };
    for (Scene* scene : stack) cleanOnce(scene);
    if (next) {
        cleanOnce(next);
        next->release();
    }
    // Released only after all the clean-up calls, so the pointers compared in cleanOnce still
    // refer to living scenes.
    for (Scene* scene : stack) scene->release();
    if (running) running->release();
}

// --- purge ---

int Director::addPurgeCallback(std::function<void()> callback) {
    // Ids count up from 1 and are not reused after removal. The map is ordered by id, so callbacks
    // run in the order they were registered.
    int id = nextPurgeId_++;
    purgeCallbacks_[id] = std::move(callback);
    return id;
}

void Director::removePurgeCallback(int id) {
    purgeCallbacks_.erase(id);
}

void Director::purgeCachedData() {
    // Frames first: they hold their textures.
    SpriteFrameCache::getInstance().removeUnusedSpriteFrames();
    TextureCache::getInstance().removeUnusedTextures();
    // A copy: a cache may register or unregister while being purged.
    auto callbacks = purgeCallbacks_;
    // Because the loop walks the copy, a callback added during the purge first runs at the next
    // one, and one removed during it is still called this time.
    for (auto& pair : callbacks)
        if (pair.second) pair.second();
}

std::size_t Director::runningNodeCount() const {
    return runningScene_ ? runningScene_->subtreeNodeCount() : 0;
}

}  // namespace engine
