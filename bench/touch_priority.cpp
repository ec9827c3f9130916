// Rebasing a screen's touch priority: setTouchPriority on a running screen of about 1,000 nodes
// (plain nodes, layers with touch on and menus), which walks the whole tree and re-registers every
// layer at its new priority. The baseline walks the same tree and only counts it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/core/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Scene.h"
#include "ui/kit/CustomerLayer.h"

namespace {

constexpr int kGroups = 100;  // each: a group node, a layer, a menu of two items, six plain nodes

class Screen : public CustomerLayer {
public:
    CUSTOMER_LAYER_CREATE(Screen)
};

struct Fixture {
    std::shared_ptr<engine::VirtualClock> clock = std::make_shared<engine::VirtualClock>();
    Screen* screen = nullptr;
    std::vector<engine::Layer*> layers;  // every layer below the screen, with its starting priority
    std::vector<int> starting;

    Fixture() {
        engine::markMainThread();
        engine::Clock::install(clock);
        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(engine::Scene::create());
        director->step(1.0 / 60.0);
        screen = Screen::create(-301000);
        for (int g = 0; g < kGroups; ++g) {
            engine::Node* group = engine::Node::create();
            engine::Layer* layer = engine::Layer::create();
            layer->setTouchEnabled(true);
            layer->setTouchPriority(-(g % 7));
            group->addChild(layer);
            engine::Menu* menu =
                engine::Menu::create(engine::MenuItem::create(), engine::MenuItem::create(), nullptr);
            group->addChild(menu);
            for (int n = 0; n < 6; ++n) layer->addChild(engine::Node::create());
            screen->addChild(group);
            layers.push_back(layer);
            layers.push_back(menu);
        }
        for (engine::Layer* layer : layers) starting.push_back(layer->getTouchPriority());
        director->getRunningScene()->addChild(screen);
        engine::AutoreleasePool::getInstance().drain();
    }
    ~Fixture() {
        engine::Director::resetInstance();
        engine::AutoreleasePool::getInstance().drain();
        engine::Clock::install(nullptr);
    }
    // Rebasing is relative to the old priorities, so every run starts from the same ones.
    void restore() {
        for (std::size_t i = 0; i < layers.size(); ++i)
            layers[i]->engine::Layer::setTouchPriority(starting[i]);
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_CountTree(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.screen->subtreeNodeCount());
    state.counters["nodes"] = static_cast<double>(f.screen->subtreeNodeCount());
}
BENCHMARK(BM_CountTree);

void BM_SetTouchPriority(benchmark::State& state) {
    Fixture& f = fixture();
    int priority = -301000;
    for (auto _ : state) {
        state.PauseTiming();
        f.restore();
        state.ResumeTiming();
        priority = priority == -301000 ? -302000 : -301000;
        f.screen->setTouchPriority(priority);
    }
    state.counters["nodes"] = static_cast<double>(f.screen->subtreeNodeCount());
    state.counters["layers"] = static_cast<double>(f.layers.size());
}
BENCHMARK(BM_SetTouchPriority)->Unit(benchmark::kMicrosecond);

}  // namespace
