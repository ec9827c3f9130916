#pragma once

#include <array>

// The board's line rule on a plain grid of kinds, so that the battle and anything that weighs a move
// (the host's automatic player) read lines the same way.
//
// kinds[column][row]: the kind of a ball that can take part in runs, 0 for an empty cell or a ball
// that cannot (a block, a locked ball). Column 0 to 5 from the left, row 0 to 4 from the bottom.
constexpr int kBoardColumns = 6;
constexpr int kBoardRows = 5;
using BoardKinds = std::array<std::array<int, kBoardRows>, kBoardColumns>;

// A line of three or more balls of one kind from (column, row) in the direction (dc, dr).
struct BoardRun {
    int kind = 0;
    int column = 0;
    int row = 0;
    int dc = 0;
    int dr = 0;
    int length = 0;
};

// Every line, counted from each start cell: the vertical ones column by column upwards, then the
// horizontal ones row by row to the right. A line of four also yields its tail of three; cells
// shared by several lines are the caller's to count once.
struct BoardRuns {
    // Start cells: 6 columns x 3 rows upwards, 5 rows x 4 columns to the right.
    static constexpr int kMaxRuns = kBoardColumns * (kBoardRows - 2) + kBoardRows * (kBoardColumns - 2);
    std::array<BoardRun, kMaxRuns> runs{};
    int count = 0;
};

BoardRuns findBoardRuns(const BoardKinds& kinds);

// Whether the cell at (column, row) is, or would be, in a line of three across or up: `same(c, r)`
// tells whether the ball at (c, r) is of the cell's kind and takes part in runs.
template <class Same>
bool lineThrough(int column, int row, Same same) {
    int across = 1;
    for (int c = column - 1; c >= 0 && same(c, row); --c) ++across;
    for (int c = column + 1; c < kBoardColumns && same(c, row); ++c) ++across;
    if (across >= 3) return true;
    int up = 1;
    for (int r = row - 1; r >= 0 && same(column, r); --r) ++up;
    for (int r = row + 1; r < kBoardRows && same(column, r); ++r) ++up;
    return up >= 3;
}
