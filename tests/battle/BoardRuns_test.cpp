// The board's line rule on a grid of kinds, which the battle's examination and the host's planner share.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "battle/BoardRuns.h"

namespace {

// Rows from the top (row 4) down to row 0; '0' or '.' is a cell that takes no part in runs.
BoardKinds kindsOf(const std::vector<std::string>& rows) {
    BoardKinds kinds{};
    for (int r = 0; r < kBoardRows; ++r)
        for (int c = 0; c < kBoardColumns; ++c) {
            const char ch = rows[static_cast<std::size_t>(kBoardRows - 1 - r)][static_cast<std::size_t>(c)];
            kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = ch >= '1' && ch <= '9' ? ch - '0' : 0;
        }
    return kinds;
}

using Line = std::tuple<int, int, int, int, int, int>;  // kind, column, row, dc, dr, length

std::vector<Line> runsOf(const std::vector<std::string>& rows) {
    const BoardRuns found = findBoardRuns(kindsOf(rows));
    std::vector<Line> out;
    for (int i = 0; i < found.count; ++i) {
        const BoardRun& run = found.runs[static_cast<std::size_t>(i)];
        out.emplace_back(run.kind, run.column, run.row, run.dc, run.dr, run.length);
    }
    return out;
}

TEST(BoardRuns, FindsTheLinesInTheOrderTheBattleExaminesThem) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Line> runs;
    };
    const Case cases[] = {
        {"none", {"123451", "345123", "512345", "234512", "451234"}, {}},
        // Vertical lines column by column before horizontal ones row by row.
        {"cross",
         {"......", "...2..", "...2..", "1112..", "......"},
         {{2, 3, 1, 0, 1, 3}, {1, 0, 1, 1, 0, 3}}},
        // A line of four also yields its tail of three; a line of five reaches the edge.
        {"four_and_five", {"4.....", "4.....", "4.....", "4.....", "33333."},
         {{4, 0, 1, 0, 1, 4}, {4, 0, 2, 0, 1, 3}, {3, 0, 0, 1, 0, 5}, {3, 1, 0, 1, 0, 4}, {3, 2, 0, 1, 0, 3}}},
        // A gap or another kind breaks a line; cells of kind 0 never start one.
        {"broken", {"......", "......", "......", "11.111", "112111"}, {{1, 3, 0, 1, 0, 3}, {1, 3, 1, 1, 0, 3}}},
        {"top_edge", {"555...", "......", "......", "......", "......"}, {{5, 0, 4, 1, 0, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(runsOf(c.rows), c.runs) << c.name;
}

TEST(BoardRuns, HoldsEveryStartCellOfAFullBoard) {
    // One kind everywhere: every start cell starts a line.
    const BoardRuns found = findBoardRuns(kindsOf({"111111", "111111", "111111", "111111", "111111"}));
    EXPECT_EQ(found.count, BoardRuns::kMaxRuns);
    EXPECT_EQ(found.runs[0].length, 5);
    EXPECT_EQ(found.runs[static_cast<std::size_t>(found.count - 1)].length, 3);
}

}  // namespace
