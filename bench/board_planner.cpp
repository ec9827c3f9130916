// The host's automatic player: one drag chosen on a full board by trying every drag of up to N
// steps, against the baseline of one examination of the board by the battle's line rule.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "battle/BoardRuns.h"
#include "host/autoplay/BoardPlanner.h"

namespace {

// Boards as a move phase meets them: full, no line of three.
std::vector<autoplay::PlanBoard> quietBoards() {
    std::mt19937 random(20260101u);
    std::vector<autoplay::PlanBoard> boards;
    while (boards.size() < 16) {
        autoplay::PlanBoard board{};
        BoardKinds kinds{};
        for (int c = 0; c < kBoardColumns; ++c)
            for (int r = 0; r < kBoardRows; ++r) {
                const int kind = static_cast<int>(random() % 5) + 1;
                board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = {kind, true, true, true};
                kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = kind;
            }
        if (findBoardRuns(kinds).count == 0) boards.push_back(board);
    }
    return boards;
}

void BM_examineBoard(benchmark::State& state) {
    const auto boards = quietBoards();
    std::size_t i = 0;
    for (auto _ : state) {
        BoardKinds kinds{};
        const autoplay::PlanBoard& board = boards[i++ % boards.size()];
        for (int c = 0; c < kBoardColumns; ++c)
            for (int r = 0; r < kBoardRows; ++r)
                kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    board[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)].kind;
        benchmark::DoNotOptimize(findBoardRuns(kinds));
    }
}
BENCHMARK(BM_examineBoard);

void BM_planDrag(benchmark::State& state) {
    const auto boards = quietBoards();
    const autoplay::KindCounts round{};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(autoplay::planDrag(boards[i++ % boards.size()], round, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_planDrag)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
