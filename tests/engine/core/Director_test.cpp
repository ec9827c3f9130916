/*
 * Drives the director frame by frame and checks the order of its work: queued jobs, scheduled
 * updates, drawing, then the pool drain. Scene changes are only requested by replaceScene,
 * pushScene and popScene and take effect at the start of the next step, so the tests step before
 * looking at the running scene. Traced scenes write their lifecycle into a shared event list,
 * which is often cleared after setup so that only the frame of interest is compared. Other tests
 * cover ending, purge callbacks, counters and calls from another thread.
 */
#include "engine/core/Director.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GLView.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Retained;
using engine::Scene;

// Points at the running test's event list. While it is null, trace() drops the event, so a scene
// may report outside a test without harm.
std::vector<std::string>* g_trace = nullptr;

void trace(const std::string& what) {
    if (g_trace) g_trace->push_back(what);
}

// A scene that reports its lifecycle and counts its destruction.
class TracedScene : public Scene {
public:
    // Hands the new scene's reference to the pool, so it dies at the next drain unless the
    // director or another owner retains it first. The destroyed counter must outlive the scene, as
    // the destructor writes to it.
    static TracedScene* make(const std::string& name, int* destroyed = nullptr) {
        auto* scene = new TracedScene();
        scene->init();
        scene->name = name;
        scene->destroyed = destroyed;
        scene->autorelease();
        return scene;
    }
    ~TracedScene() override {
        if (destroyed) ++*destroyed;
    }
    void onEnter() override {
        // Traced before the base call, so a scene's own event precedes whatever the base class
        // does on entering. Exit and cleanup follow the same order.
        trace(name + ".enter");
        Scene::onEnter();
    }
    void onExit() override {
        trace(name + ".exit");
        Scene::onExit();
    }
    void cleanup() override {
        trace(name + ".cleanup");
        Scene::cleanup();
    }
    void draw() override {
        trace(name + ".draw");
        // Reports a chosen number of draw calls instead of rendering, so the director's counter
        // can be checked exactly.
        engine::Director::getInstance()->addDrawCalls(drawCalls);
    }
    void update(float) override { trace(name + ".update"); }
    void tick(float) { trace(name + ".tick"); }

    std::string name;
    int* destroyed = nullptr;
    unsigned drawCalls = 0;
};

class DirectorTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_trace = &events;
    }
    void TearDown() override {
        // The base teardown runs while the list is still attached, so scenes taken down there can
        // report. The pointer is cleared afterwards because the list is destroyed with the test.
        EngineFixture::TearDown();
        g_trace = nullptr;
    }
    std::vector<std::string> events;
};

TEST_F(DirectorTest, LaunchSettingsGiveTheGameSizes) {
    // The frame is 640 x 960 pixels at a content scale of 2, which gives 320 x 480 points.
    EXPECT_EQ(director()->getWinSize(), engine::Size(320, 480));
    EXPECT_EQ(director()->getWinSizeInPixels(), engine::Size(640, 960));
    EXPECT_EQ(director()->getVisibleSize(), engine::Size(320, 480));
    EXPECT_EQ(director()->getVisibleOrigin(), engine::Point(0, 0));
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director()->getOpenGLView()->getViewPortRect(), engine::Rect(0, 0, 640, 960));
}

TEST_F(DirectorTest, FrameRunsQueueThenSchedulerThenVisitThenDrainsThePool) {
    int destroyed = 0;
    TracedScene* scene = TracedScene::make("s");
    director()->replaceScene(scene);
    // This first frame performs the scene switch; its events are dropped so that the next frame is
    // compared alone.
    step();
    events.clear();

    scene->scheduleUpdate();
    engine::MainThreadQueue::shared().post([&] {
        trace("queue");
        // Autoreleased during the frame: gone once the frame has ended.
        TracedScene::make("temp", &destroyed);
    });
    step();
    // The queued job runs before the update, and drawing comes last. The temporary scene was owned
    // by the pool alone, so its destruction shows that the drain happened within the same step.
    EXPECT_EQ(events, (std::vector<std::string>{"queue", "s.update", "s.draw"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(director()->getTotalFrames(), 2u);
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadNextFrame) {
    std::thread::id ranOn;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        engine::MainThreadQueue::shared().post([&] { ranOn = std::this_thread::get_id(); });
        posted = true;
    });
    // Joining first guarantees that the post is finished, so the queue size is exact and the job
    // can only run in the step below.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(engine::MainThreadQueue::shared().size(), 1u);
    step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(DirectorTest, WorkPostedWhileDrainingWaitsForTheNextFrame) {
    int runs = 0;
    // The job posts itself again each time it runs. If the queue kept going until empty, the first
    // step would not end; taking only the jobs present at the start gives one run per frame.
    std::function<void()> again = [&] {
        ++runs;
        engine::MainThreadQueue::shared().post(again);
    };
    engine::MainThreadQueue::shared().post(again);
    step();
    EXPECT_EQ(runs, 1);
    step();
    EXPECT_EQ(runs, 2);
    // One job is still pending and refers to local variables, so it must be dropped before they go
    // out of scope.
    engine::MainThreadQueue::shared().clear();
}

TEST_F(DirectorTest, ReplaceSceneSwitchesAtTheStartOfTheNextFrame) {
    int destroyedA = 0;
    TracedScene* a = TracedScene::make("a", &destroyedA);
    director()->replaceScene(a);
    step();
    a->schedule(schedule_selector(TracedScene::tick), 0.0f);
    events.clear();

    TracedScene* b = TracedScene::make("b");
    director()->replaceScene(b);
    // The request alone changes nothing: a is still running and no lifecycle event has fired until
    // the next step.
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(events.empty());
    step();
    // The old scene leaves with clean-up before anything of the new frame runs, so its selector
    // never fires again.
    EXPECT_EQ(events, (std::vector<std::string>{"a.exit", "a.cleanup", "b.enter", "b.draw"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(destroyedA, 1);
    // Replacing swaps the top of the stack, so the size stays 1 where a push would make it 2.
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, SceneReplacedTwiceInOneFrameOnlyRunsTheLastAndCleansTheSkippedOne) {
    int destroyedSkipped = 0;
    TracedScene* skipped = TracedScene::make("skipped", &destroyedSkipped);
    skipped->schedule(schedule_selector(TracedScene::tick), 0.0f);  // paused: not running yet
    director()->replaceScene(skipped);
    director()->replaceScene(TracedScene::make("last"));
    step(2);
    // The count reaches 1 only if the director, the scheduler and the pool have all let go. A
    // selector left registered would keep the scene alive.
    EXPECT_EQ(destroyedSkipped, 1);  // the scheduler let it go
    for (const auto& e : events) EXPECT_EQ(e.find("skipped.enter"), std::string::npos);
}

TEST_F(DirectorTest, PushAndPopScenes) {
    TracedScene* a = TracedScene::make("a");
    director()->replaceScene(a);
    step();
    TracedScene* b = TracedScene::make("b");
    director()->pushScene(b);
    step();
    EXPECT_EQ(director()->getRunningScene(), b);
    // Pushing stops a but keeps it on the stack, so popping b can enter the same scene again. Only
    // b, which leaves for good, gets a cleanup.
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    events.clear();
    director()->popScene();
    step();
    EXPECT_EQ(events, (std::vector<std::string>{"b.exit", "b.cleanup", "a.enter", "a.draw"}));
    EXPECT_EQ(director()->getRunningScene(), a);

    int ends = 0;
    director()->setEndHook([&] { ++ends; });
    director()->popScene();  // the last one: the director ends
    EXPECT_EQ(ends, 1);
}

TEST_F(DirectorTest, EndCallsTheHookOnceStopsFramesAndTearsTheSceneDownNextStep) {
    int ends = 0;
    int destroyed = 0;
    director()->setEndHook([&] { ++ends; });
    TracedScene* scene = TracedScene::make("s", &destroyed);
    director()->replaceScene(scene);
    step();
    events.clear();

    // Ending happens in two stages: the hook fires and animation stops at once, while the scene
    // stays alive until the next step. The second call must not fire the hook again.
    director()->end();
    director()->end();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(destroyed, 0);  // still there for the callback that asked for the end

    // The step reports false because no frame runs, yet it still carries out the pending teardown,
    // hence exit and cleanup without a draw.
    EXPECT_FALSE(director()->step(1.0 / 60));
    EXPECT_EQ(events, (std::vector<std::string>{"s.exit", "s.cleanup"}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    director()->startAnimation();
    EXPECT_FALSE(director()->step(1.0 / 60));  // an ended director stays ended
}

TEST_F(DirectorTest, StoppedFrameLoopRunsNothingUntilRestarted) {
    TracedScene* scene = TracedScene::make("s");
    director()->replaceScene(scene);
    step();
    events.clear();
    director()->stopAnimation();
    EXPECT_FALSE(director()->step(1.0 / 60));
    // Five more attempts while stopped must not leave work behind: after the restart, a single
    // step gives a single draw.
    step(5);
    EXPECT_TRUE(events.empty());
    director()->startAnimation();
    EXPECT_TRUE(director()->step(1.0 / 60));
    EXPECT_EQ(events, (std::vector<std::string>{"s.draw"}));
}

TEST_F(DirectorTest, DrawCallCounterReadsTheLastWholeFrame) {
    TracedScene* scene = TracedScene::make("s");
    scene->drawCalls = 3;
    director()->replaceScene(scene);
    step();
    EXPECT_EQ(director()->getDrawCallCount(), 3u);
    scene->drawCalls = 0;
    // The counter starts afresh each frame, so a frame that adds nothing reads 0 rather than
    // keeping the earlier 3.
    step();
    EXPECT_EQ(director()->getDrawCallCount(), 0u);
}

TEST_F(DirectorTest, PurgeCallsEveryRegisteredCallbackEvenIfOneUnregistersDuringThePurge) {
    int first = 0, second = 0;
    int secondId = 0;
    director()->addPurgeCallback([&] {
        ++first;
        // The id is captured by reference because the second callback is registered only after
        // this lambda is created.
        director()->removePurgeCallback(secondId);
    });
    secondId = director()->addPurgeCallback([&] { ++second; });
    director()->purgeCachedData();
    EXPECT_EQ(first, 1);
    // Removal during a purge takes effect from the next one: the second callback still runs now,
    // and after another purge the counts are 2 and 1.
    EXPECT_EQ(second, 1);
    director()->purgeCachedData();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

TEST_F(DirectorTest, SwitchesAndCounters) {
    EXPECT_FALSE(director()->isDepthTest());
    director()->setDepthTest(true);
    EXPECT_TRUE(director()->isDepthTest());

    EXPECT_EQ(director()->runningNodeCount(), 1u);  // the fixture's empty scene
    Node* parent = Node::create();
    parent->addChild(Node::create());
    scene()->addChild(parent);
    // The count includes the scene itself and nested nodes: scene, parent and child make 3.
    EXPECT_EQ(director()->runningNodeCount(), 3u);

    step(600);
    EXPECT_EQ(director()->getTotalFrames(), 600u);
    // 600 frames of 1/60 s add up to 10 s; the tolerance absorbs the rounding gathered over that
    // many additions.
    EXPECT_NEAR(director()->getTotalTime(), 10.0, 1e-9);
}

TEST_F(DirectorTest, SceneChangesOffTheMainThreadAreRefused) {
#ifndef NDEBUG
    GTEST_SKIP() << "debug builds assert instead";
#endif
    Scene* before = director()->getRunningScene();
    // Created on the main thread, so the replaceScene call is the only thing the worker does.
    Scene* other = Scene::create();
    std::thread worker([&] { director()->replaceScene(other); });
    worker.join();
    // A switch takes effect only at a step, so without this one a wrongly accepted request would
    // go unnoticed.
    step();
    EXPECT_EQ(director()->getRunningScene(), before);
    EXPECT_TRUE(logs().contains("Director::replaceScene refused off the main thread"));
}

TEST_F(DirectorTest, ResetDestroysTheRunningSceneAndItsNodes) {
    int destroyed = 0;
    director()->replaceScene(TracedScene::make("s", &destroyed));
    step();
    // No step follows, so the reset itself must release the running scene. The next getInstance()
    // then gives a director without one.
    Director::resetInstance();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
