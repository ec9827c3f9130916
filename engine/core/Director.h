#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"

namespace engine {

class ActionManager;
class GLView;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;
class TouchHolds;

// Runs the frames: owns the scheduler, the action manager, the touch and keypad dispatchers and
// the GL view, and holds the scene stack.
//
// One frame (`step`): drain the main-thread queue; switch to the scene asked for since the last
// frame; scheduler pass, then action pass (both with dt 0 while paused); visit and draw the running
// scene; drain the autorelease pool. Nothing happens while the frame loop is stopped.
class Director : public Object {
public:
    static Director* getInstance();
    // Tears the director down (running scene exited and cleaned, everything it owns destroyed) and
    // lets the next getInstance build a fresh one. Tests call it between cases.
    static void resetInstance();

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_; }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_; }
    // The holds that switch touch dispatch off for a while (see TouchHolds).
    TouchHolds* getTouchHolds() const { return touchHolds_; }
    GLView* getOpenGLView() const { return glView_; }
    // The platform hands its view over at launch; null is ignored.
    void setOpenGLView(GLView* view);

    // --- sizes (design points unless named otherwise) ---
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    // Resource pixels per design point (2 for the game's 640 x 960 art on a 320 x 480 design).
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // --- frame loop ---
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Runs one frame of dt seconds (the host and tests drive it; the caller advances the clock).
    // False when no frame ran (loop stopped or director ended).
    bool step(double dt);
    // The work of one frame, without the loop checks and frame counters that step adds.
    void drawScene(float dt);

    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- scenes (main thread only) ---
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; the old scene is exited and cleaned up.
    void replaceScene(Scene* scene);
    // The pushed scene covers the running one, which is exited but not cleaned up.
    void pushScene(Scene* scene);
    // Back to the scene below; popping the last one ends the director.
    void popScene();
    Scene* getRunningScene() const;
    std::size_t getSceneStackSize() const { return sceneStack_.size(); }

    // Stops the frame loop and calls the host's end hook at once; the scenes are torn down at the
    // next step (or when the director is reset), outside whatever callback asked for the end.
    void end();
    bool isEnded() const { return ended_; }
    void setEndHook(std::function<void()> hook) { endHook_ = std::move(hook); }

    // Engine caches register what to drop when memory runs low.
    int addPurgeCallback(std::function<void()> callback);
    void removePurgeCallback(int id);
    void purgeCachedData();

    void setDepthTest(bool on) { depthTest_ = on; }
    bool isDepthTest() const { return depthTest_; }

    // Draw calls: the renderer adds to the frame in progress; the count reads the last whole frame.
    void addDrawCalls(unsigned int count) { drawCallsInFrame_ += count; }
    unsigned int getDrawCallCount() const { return drawCallsLastFrame_; }

    // --- counters for the host summary and tests ---
    uint64_t getTotalFrames() const { return totalFrames_; }
    double getTotalTime() const { return totalTime_; }
    // Nodes of the running scene, the scene included; 0 without one.
    std::size_t runningNodeCount() const;

private:
    Director();
    ~Director() override;
    bool init();
    void setNextScene(Scene* scene, bool cleanupRunning);
    void switchToNextScene();
    void tearDownScenes();
    void beginFrame();

    static Director* instance_;

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    TouchDispatcher* touchDispatcher_ = nullptr;
    KeypadDispatcher* keypadDispatcher_ = nullptr;
    TouchHolds* touchHolds_ = nullptr;
    GLView* glView_ = nullptr;

    std::vector<Scene*> sceneStack_;  // retained
    Scene* runningScene_ = nullptr;   // retained
    Scene* nextScene_ = nullptr;      // retained
    bool cleanupRunningOnSwitch_ = true;

    float contentScaleFactor_ = 1.0f;
    double animationInterval_ = 1.0 / 60.0;
    bool animating_ = true;
    bool paused_ = false;
    bool depthTest_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    std::function<void()> endHook_;
    std::map<int, std::function<void()>> purgeCallbacks_;
    int nextPurgeId_ = 1;

    unsigned int drawCallsInFrame_ = 0;
    unsigned int drawCallsLastFrame_ = 0;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0;
};

}  // namespace engine
