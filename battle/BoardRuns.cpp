/*
 * Finds lines by trying the start cells that leave room for three balls, first upwards, then to
 * the right. For each one scan skips kind 0, measures with runLength and appends what is long
 * enough.
 */
#include "battle/BoardRuns.h"

namespace {

// Checks only the upper bounds, so dc and dr must not be negative, and one must be positive or the
// loop would not end.
int runLength(const BoardKinds& kinds, int column, int row, int dc, int dr) {
    const int kind = kinds[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    int length = 1;
    for (int c = column + dc, r = row + dr; c < kBoardColumns && r < kBoardRows; c += dc, r += dr, ++length)
        if (kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != kind) break;
    return length;
}

void scan(const BoardKinds& kinds, int column, int row, int dc, int dr, BoardRuns& out) {
    const int kind = kinds[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    if (kind == 0) return;
    const int length = runLength(kinds, column, row, dc, dr);
    // Five equal balls in a column give runs of 5, 4 and 3 from rows 0, 1 and 2. Each start adds
    // at most one run, so 6 x 3 + 5 x 4 = 38 slots are enough.
    if (length >= 3) out.runs[static_cast<std::size_t>(out.count++)] = {kind, column, row, dc, dr, length};
}

}  // namespace

BoardRuns findBoardRuns(const BoardKinds& kinds) {
    BoardRuns out;
    for (int column = 0; column < kBoardColumns; ++column)
        for (int row = 0; row <= kBoardRows - 3; ++row) scan(kinds, column, row, 0, 1, out);
    for (int row = 0; row < kBoardRows; ++row)
        for (int column = 0; column <= kBoardColumns - 3; ++column) scan(kinds, column, row, 1, 0, out);
    return out;
}
