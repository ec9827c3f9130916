// The battle board's work in one frame, headless: a cascade step (match, grouping, refill), building
// the initial board, and the run highlight after a swap. Each is set against a baseline of the same
// run: one read of the 30 board cells through their keys.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "bench/BenchEngine.h"
#include "battle/GameLayer.h"
#include "engine/base/Clock.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "net/QFResourceCenter.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "util/CustomerRandom.h"

using namespace engine;

namespace {

// Times the board's matching, refilling and building on a live layer, with a plain read of all
// cells as the yardstick. Battle starts the engine on a virtual clock and owns the layer; build
// must come before randomBoard, which recolours every cell and empties the recycled and dissolve
// queues so that each pass starts alike. A cascade pass then goes from check, which queues the
// groups, to moveAction. In the timed loops, stepping a frame and draining the pool happen with
// the timer paused.
struct Battle {
    std::shared_ptr<VirtualClock> clock = startBenchEngine();
    Retained<CustomerRandom> random;
    Retained<GameLayer> layer;
    // Separate from random, so that colouring boards draws nothing from the layer's generator;
    // seeded with 77, it gives the same boards in each run.
    CustomerRandom shuffle;

    Battle() {
        Director::getInstance()->runWithScene(Scene::create());
        FileUtils::getInstance().setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
        registerMovieClipStageLoader();
        GameData::getInstance()->fightRunning = true;
        auto* r = new CustomerRandom();
        random.reset(r);
        // Drops the reference that came with new, leaving the Retained as the owner.
        r->release();
        shuffle.seed = 77;
        AutoreleasePool::getInstance().drain();
    }
    ~Battle() {
        if (layer) layer->removeFromParentAndCleanup(true);
        layer.reset();
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        Clock::install(nullptr);
    }

    GameLayer* build(uint32_t seed) {
        // Takes the previous layer out of the scene so that repeated builds do not stack up; there
        // is none on the first call.
        if (layer) layer->removeFromParentAndCleanup(true);
        random->seed = seed;
        layer.reset(GameLayer::create(-1201000));
        Director::getInstance()->getRunningScene()->addChild(layer.get());
        layer->initWithRandom(random.get());
        return layer.get();
    }

    // One headless frame: the stage drops the clips removed since the last.
    void frame() {
        clock->advance(1.0 / 60);
        Director::getInstance()->step(1.0f / 60);
    }

    // Every cell a random colour, every ball still.
    void randomBoard() {
        for (int c = 0; c < GameLayer::kColumns; ++c)
            for (int r = 0; r < GameLayer::kRows; ++r) {
                BallViewController* ball = layer->ballAt(c, r);
                if (!ball) {
                    // An empty cell is filled from the front of the recycled list, so that list
                    // must hold at least one ball per empty cell.
                    ball = layer->recycledBalls()->at<BallViewController>(0);
                    layer->recycledBalls()->removeObjectAtIndex(0);
                    layer->ballDictionary()->setObject(ball, GameLayer::cellKey(c, r));
                }
                // Kinds run from 1 to 5: a draw of 12 gives 12 % 5 + 1 = 3.
                ball->changeBall(shuffle.rand_int() % 5 + 1, kBallPlain, c, r);
                ball->visited = false;
                ball->inMotion = false;
            }
        layer->recycledBalls()->removeAllObjects();
        // Groups left from an earlier pass would otherwise be counted again in groups/step.
        layer->dissolveQueue()->removeAllObjects();
    }
};

void BM_Baseline_ReadBoardCells(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(1);
    for (auto _ : state) {
        int kinds = 0;
        for (int c = 0; c < GameLayer::kColumns; ++c)
            for (int r = 0; r < GameLayer::kRows; ++r) kinds += layer->ballAt(c, r)->kind;
        benchmark::DoNotOptimize(kinds);
    }
}
BENCHMARK(BM_Baseline_ReadBoardCells);

void BM_CascadeStep(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(1);
    long groups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        battle.randomBoard();
        battle.frame();
        state.ResumeTiming();
        layer->check();
        groups += static_cast<long>(layer->dissolveQueue()->count());
        layer->moveAction();
    }
    state.counters["groups/step"] =
        benchmark::Counter(static_cast<double>(groups), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CascadeStep)->Unit(benchmark::kMicrosecond);

void BM_InitialBoard(benchmark::State& state) {
    Battle battle;
    uint32_t seed = 1;
    for (auto _ : state) {
        // A new seed on each pass averages over different boards. From the second pass on, the
        // time includes removing the previous layer.
        battle.build(seed++);
        state.PauseTiming();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitialBoard)->Unit(benchmark::kMicrosecond);

// The part of the build that is the "game/game" stage's loading.
void BM_InitialBoardStageOnly(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) {
        // The node is not retained, so the drain below can free it.
        Node* stage = QFResourceCenter::sharedInstance()->loadTaxAniNode(GameLayer::kBallStage, true);
        benchmark::DoNotOptimize(stage);
        state.PauseTiming();
        AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitialBoardStageOnly)->Unit(benchmark::kMicrosecond);

void BM_HighlightAfterSwap(benchmark::State& state) {
    Battle battle;
    GameLayer* layer = battle.build(1);
    // Coloured once, outside the loop, so every check1 starts from the same colours.
    battle.randomBoard();
    for (auto _ : state) {
        layer->check1();
        state.PauseTiming();
        battle.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HighlightAfterSwap)->Unit(benchmark::kMicrosecond);

}  // namespace
