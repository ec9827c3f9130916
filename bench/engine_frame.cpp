// One headless frame of a busy scene, and one touch through a full dispatcher.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/scene/ActionInstant.h"
#include "engine/scene/ActionInterval.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Measures the engine's per-frame work and its touch delivery without a window. Each benchmark
// builds its own Engine, which starts the shared Director with an empty scene and takes it down
// again when it goes out of scope. The frame benchmark fills that scene with nodes, actions,
// timers and touch delegates and then steps it by a fixed 1/60 s, while the touch benchmark adds
// only the delegates. Counters read after each loop show the load that was really in place.
constexpr int kNodes = 2000;
constexpr int kActions = 300;
constexpr int kIntervalSelectors = 100;
constexpr int kDelegates = 300;
constexpr double kFrame = 1.0 / 60.0;

class Ticker : public Object {
public:
    void tick(float) { ++ticks; }
    long ticks = 0;
};

// Claims every touch without swallowing, so each one passes through all delegates.
class Watcher : public Object, public TouchDelegate {
public:
    bool ccTouchBegan(Touch*, Event*) override { return true; }
    void ccTouchEnded(Touch*, Event*) override { ++ended; }
    long ended = 0;
};

struct Engine {
    // Initialised before the constructor body runs, so the engine is started before the Director
    // is first given a scene.
    std::shared_ptr<VirtualClock> clock = startBenchEngine();
    std::vector<Retained<Ticker>> tickers;
    std::vector<Retained<Watcher>> watchers;

    Engine() {
        Director::getInstance()->runWithScene(Scene::create());
        AutoreleasePool::getInstance().drain();
    }
    ~Engine() {
        tickers.clear();
        watchers.clear();
        Director::resetInstance();
        AutoreleasePool::getInstance().drain();
        // Uninstalled last, so the scene and pooled objects are torn down before the clock goes.
        Clock::install(nullptr);
    }

    void addWatchers() {
        TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
        for (int i = 0; i < kDelegates; ++i) {
            Retained<Watcher> watcher(new Watcher());
            // Drops the reference from new; the Retained now holds the only one, and the copy in
            // watchers keeps the object alive after this pass.
            watcher->release();
            // Priorities run from 0 down to -29000 in 30 steps, ten watchers on each: i = 31 gives
            // -1000, the same as i = 1. The last argument turns swallowing off.
            dispatcher->addTargetedDelegate(watcher.get(), -(i % 30) * 1000, false);
            watchers.push_back(watcher);
        }
    }

    // 2,000 nodes in 40 layers of 49 children (plus the scene), 300 of them moving back and forth.
    void buildScene() {
        Scene* scene = Director::getInstance()->getRunningScene();
        int made = 1;  // the scene
        int moving = 0;
        while (made < kNodes) {
            Layer* layer = Layer::create();
            scene->addChild(layer);
            ++made;
            // The second condition cuts the last layer short. The scene and 39 full layers make 1
            // + 39 * 50 = 1,951 nodes; the 40th layer and 48 children bring it to 2,000.
            for (int i = 0; i < 49 && made < kNodes; ++i, ++made) {
                Node* node = Node::create();
                node->setPosition(Point(float(i * 6), float(made % 480)));
                layer->addChild(node, i % 3);
                if (moving < kActions) {
                    // Durations from 0.50 to 0.59 s keep the turning points from all falling on
                    // the same frame. The first 300 children move: six layers of 49 and six nodes
                    // of the seventh.
                    MoveBy* go = MoveBy::create(0.5f + 0.01f * float(moving % 10), Point(12, 0));
                    node->runAction(RepeatForever::create(Sequence::create(go, go->reverse())));
                    ++moving;
                }
            }
        }
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        for (int i = 0; i < kIntervalSelectors; ++i) {
            Retained<Ticker> ticker(new Ticker());
            ticker->release();
            // Intervals run from 0.05 to 0.14 s, or 3 to 8.4 frames, so a single frame fires only
            // some of the timers.
            scheduler->scheduleSelector(schedule_selector(Ticker::tick), ticker.get(),
                                        0.05f + 0.01f * float(i % 10), false);
            tickers.push_back(ticker);
        }
        addWatchers();
        AutoreleasePool::getInstance().drain();
    }

    void frame() {
        // The clock and the step move by the same amount, so code that reads the time and code
        // that is handed a delta agree.
        clock->advance(kFrame);
        Director::getInstance()->step(kFrame);
    }
};

void BM_HeadlessFrame(benchmark::State& state) {
    Engine engine;
    engine.buildScene();
    engine.frame();  // settle the first frame's set-up
    for (auto _ : state) engine.frame();
    state.counters["nodes"] = double(Director::getInstance()->runningNodeCount());
    state.counters["actions"] = double(Director::getInstance()->getActionManager()->totalRunningActions());
    state.counters["selectors"] = double(Director::getInstance()->getScheduler()->scheduledSelectorCount());
    state.counters["delegates"] = double(Director::getInstance()->getTouchDispatcher()->delegateCount());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_TouchThroughDelegates(benchmark::State& state) {
    Engine engine;
    engine.addWatchers();
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    const TouchDispatcher::TouchPoints at = {{1, Point(320, 480)}};
    for (auto _ : state) {
        dispatcher->touchesBegan(at);
        // Ends the same touch id that began, so no claimed touch is left over for the next pass.
        dispatcher->touchesEnded(at);
    }
    state.counters["delegates"] = double(dispatcher->delegateCount());
    // Counts calls to the first watcher only, to be read against the iteration count: one per pass
    // when touches arrive.
    state.counters["ended_calls"] = double(engine.watchers.front()->ended);
}
BENCHMARK(BM_TouchThroughDelegates)->Unit(benchmark::kMicrosecond);

}  // namespace
