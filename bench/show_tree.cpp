// One poll and one copy of a 300-node attack tree, against the clock reads a poll cannot avoid.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle/HeroShowAction.h"
#include "battle/HpValueObject.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"

using namespace engine;

namespace {

constexpr int kGroups = 20;
constexpr int kLeavesPerGroup = 14;  // 1 + 20 + 280 = 301 nodes

struct Tree {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    Retained<HeroShowAction> root;
    int nodes = 0;

    Tree() {
        markMainThread();
        Clock::install(clock);
        // A combined root of combined groups, each playing its leaves together as an attack phase
        // does; the leaves last longer than the run, so every poll walks the whole tree.
        root.reset(HeroShowAction::generateCombinHeroShowAction(nullptr));
        nodes = 1;
        for (int g = 0; g < kGroups; ++g) {
            HeroShowAction* group = HeroShowAction::generateCombinHeroShowAction(nullptr);
            ++nodes;
            for (int l = 0; l < kLeavesPerGroup; ++l) {
                HeroShowAction* leaf = HeroShowAction::generateHeroAction(kShowDelay, nullptr);
                leaf->value = 1.0e6f;
                leaf->hpSource = 1 + l % 3;
                leaf->hpValue.reset(HpValueObject::create(10 * l, l % 2));
                group->addChildActionForHero(leaf);
                ++nodes;
            }
            root->addChildActionForHero(group);
        }
        root->startAction();
        AutoreleasePool::getInstance().drain();
    }
    ~Tree() {
        root.reset();
        AutoreleasePool::getInstance().drain();
        Clock::install(nullptr);
    }
};

void BM_ClockReadsOfAPoll(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < tree.nodes; ++i) sum += Clock::get().wallTime().microseconds;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["nodes"] = tree.nodes;
}
BENCHMARK(BM_ClockReadsOfAPoll)->Unit(benchmark::kMicrosecond);

void BM_PollAttackTree(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        tree.clock->advance(1.0 / 60.0);
        benchmark::DoNotOptimize(tree.root->isFinish());
    }
    state.counters["nodes"] = tree.nodes;
}
BENCHMARK(BM_PollAttackTree)->Unit(benchmark::kMicrosecond);

void BM_CopyAttackTree(benchmark::State& state) {
    Tree tree;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->copyAction());
        AutoreleasePool::getInstance().drain();
    }
    state.counters["nodes"] = tree.nodes;
}
BENCHMARK(BM_CopyAttackTree)->Unit(benchmark::kMicrosecond);

}  // namespace
