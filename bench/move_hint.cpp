// The move hint's search (MoveHelperLayer::showMove), which runs inside one frame of the move phase,
// on a typical board (the battle's own seeded board) and on a worst case: pairs everywhere and one
// mover walled in, so every pair walks its full round limit and fails. The baseline, measured in the
// same run, is one read of all 30 cells through the board dictionary, the least any search does.
// Each reports the mean in CPU time, its share of the 16.7 ms frame and the ratio to the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/MoveHelperLayer.h"
#include "bench/BenchEngine.h"
#include "engine/base/Object.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "ui/movieclip/MovieClipStageLoader.h"
#include "util/CustomerRandom.h"

using namespace engine;

namespace {

constexpr double kFrameBudgetMicros = 16700.0;

// Iced 1s everywhere (pairs that can dissolve but never move), one plain 1 walled in by blocks in
// the top-left corner: each pair finds that mover and fails after the whole walk. Row 4 first.
const std::vector<std::string> kWorstCase = {"1#aaaa", "##aaaa", "aaaaaa", "aaaaaa", "aaaaaa"};

struct HintBench {
    std::shared_ptr<VirtualClock> clock = startBenchEngine();
    Retained<CustomerRandom> random;
    Retained<GameLayer> layer;

    HintBench() {
        Director::getInstance()->runWithScene(Scene::create());
        FileUtils::getInstance().setSearchPaths({std::string(RILO_BENCH_PACKAGE_DIR) + "/"});
        registerMovieClipStageLoader();
        auto* r = new CustomerRandom();
        random.reset(r);
        r->release();
        r->seed = 7;
        GameData* game = GameData::getInstance();
        game->fightRunning = true;
        game->fightMode = 0;
        layer.reset(GameLayer::create(-1201000));
        Director::getInstance()->getRunningScene()->addChild(layer.get());
        layer->initWithRandom(random.get());
        AutoreleasePool::getInstance().drain();
    }
    ~HintBench() {
        layer->removeFromParentAndCleanup(true);
        layer.reset();
        Director::getInstance()->end();
        AutoreleasePool::getInstance().drain();
        Clock::install(nullptr);
    }
    void write(const std::vector<std::string>& rows) {
        for (int row = 0; row < GameLayer::kRows; ++row)
            for (int column = 0; column < GameLayer::kColumns; ++column) {
                const char c = rows[static_cast<std::size_t>(GameLayer::kRows - 1 - row)][static_cast<std::size_t>(column)];
                BallViewController* ball = layer->ballAt(column, row);
                if (c == '#') ball->changeBall(6, kBallBlock, column, row);
                else if (c >= 'a' && c <= 'e') ball->changeBall(c - 'a' + 1, kBallIce, column, row);
                else ball->changeBall(c - '0', kBallPlain, column, row);
            }
    }
};

void report(benchmark::State& state, double totalMicros, double baselineMicros) {
    const double mean = state.iterations() ? totalMicros / static_cast<double>(state.iterations()) : 0;
    state.counters["mean_us"] = mean;
    state.counters["budget_%"] = 100.0 * mean / kFrameBudgetMicros;
    if (baselineMicros > 0) state.counters["x_baseline"] = mean / baselineMicros;
}

double g_baselineMicros = 0;

void BM_Baseline_ReadAllCells(benchmark::State& state) {
    HintBench bench;
    double total = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        int kinds = 0;
        for (int column = 0; column < GameLayer::kColumns; ++column)
            for (int row = 0; row < GameLayer::kRows; ++row)
                if (BallViewController* ball = bench.layer->ballAt(column, row)) kinds += ball->kind;
        benchmark::DoNotOptimize(kinds);
        total += threadCpuMicros() - start;
    }
    g_baselineMicros = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
    report(state, total, 0);
}
BENCHMARK(BM_Baseline_ReadAllCells)->Unit(benchmark::kMicrosecond);

void runShowMove(benchmark::State& state, const std::vector<std::string>* rows, bool expectPath) {
    HintBench bench;
    if (rows) bench.write(*rows);
    MoveHelperLayer* hint = bench.layer->moveHelperLayer();
    if (!hint) {
        state.SkipWithError("no hint layer");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double start = threadCpuMicros();
        hint->showMove();
        total += threadCpuMicros() - start;
        if (hint->pathColumns().empty() == expectPath) {
            state.SkipWithError(expectPath ? "the typical board gave no hint" : "the worst case found a path");
            break;
        }
    }
    hint->hideMove();
    report(state, total, g_baselineMicros);
}

void BM_ShowMove_TypicalBoard(benchmark::State& state) {
    runShowMove(state, nullptr, true);
}
BENCHMARK(BM_ShowMove_TypicalBoard)->Unit(benchmark::kMicrosecond);

void BM_ShowMove_WorstCaseManyPairsNoPath(benchmark::State& state) {
    runShowMove(state, &kWorstCase, false);
}
BENCHMARK(BM_ShowMove_WorstCaseManyPairsNoPath)->Unit(benchmark::kMicrosecond);

}  // namespace
