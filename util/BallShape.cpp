/*
 * Tests whether a group of balls contains a given shape anywhere on the 6 by 5 board. The
 * rectangle, border and L tests sort the group and try each ball as the shape's lower-left corner
 * through anyCornerFits, passing in a test for the cells they need. The cross test tries each ball
 * as the centre instead. Extra balls outside the shape do not prevent a match.
 */
#include "util/BallShape.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

using Cells = std::vector<const BallCell*>;

const BallCell* cellOf(const engine::Object* object) {
    // A cross-cast from the engine base to the cell interface; null objects and those without a
    // cell both give null.
    return dynamic_cast<const BallCell*>(object);
}

// The group's balls in board order.
Cells sortedCells(const engine::Array* group) {
    Cells cells;
    if (!group) return cells;
    cells.reserve(group->count());
    for (engine::Object* object : *group) {
        if (const BallCell* cell = cellOf(object)) cells.push_back(cell);
    }
    // Stable, so balls on the same cell keep their group order.
    std::stable_sort(cells.begin(), cells.end(), eqSortByPosition);
    return cells;
}

bool hasCell(const Cells& cells, int column, int row) {
    return std::any_of(cells.begin(), cells.end(),
                       [&](const BallCell* cell) { return cell->column() == column && cell->row() == row; });
}

// Tries the balls in board order as the lower-left corner of an a x b box, dropping each one once
// tried, while at least `needed` balls remain. `fits` tests the cells relative to the corner.
template <typename Fits>
bool anyCornerFits(const Cells& cells, int a, int b, long long needed, Fits fits) {
    if (static_cast<long long>(cells.size()) < needed) return false;
    for (std::size_t first = 0; first < cells.size(); ++first) {
        // A shape's other cells lie right of or above its corner and so sort after it. Once fewer
        // than `needed` balls remain, no later corner can complete the shape.
        if (static_cast<long long>(cells.size() - first) < needed) break;
        const BallCell* corner = cells[first];
        // The box must stay on the board: with a = 3 and b = 2 the corner may be at most in column
        // 3 and row 3.
        if (corner->row() > 5 - b || corner->column() > 6 - a) continue;
        if (fits(corner->column(), corner->row())) return true;
    }
    return false;
}

}  // namespace

bool eqSortByPosition(const BallCell* p, const BallCell* q) {
    // Column 2, row 3 gives 20003, which sorts before column 3, row 0 with 30000. The wide type
    // keeps the product from overflowing.
    const long long pKey = static_cast<long long>(p->column()) * 10000 + p->row();
    const long long qKey = static_cast<long long>(q->column()) * 10000 + q->row();
    return pKey < qKey;
}

engine::Object* getBallByXY(const engine::Array* list, int column, int row) {
    if (!list) return nullptr;
    for (engine::Object* object : *list) {
        const BallCell* cell = cellOf(object);
        if (cell && cell->column() == column && cell->row() == row) return object;
    }
    return nullptr;
}

bool checkRectNum(const engine::Array* group, int a, int b) {
    const Cells cells = sortedCells(group);
    return anyCornerFits(cells, a, b, static_cast<long long>(a) * b, [&](int column, int row) {
        for (int i = 0; i < a; ++i) {
            for (int j = 0; j < b; ++j) {
                if (!hasCell(cells, column + i, row + j)) return false;
            }
        }
        return true;
    });
}

bool checkKongRectNum(const engine::Array* group, int a, int b) {
    const Cells cells = sortedCells(group);
    // For sides of at least 2 this is the exact border size: 4 x 3 needs 2 * (4 + 3 - 2) = 10
    // balls.
    return anyCornerFits(cells, a, b, 2LL * (static_cast<long long>(a) + b - 2), [&](int column, int row) {
        for (int i = 0; i < a; ++i) {
            for (int j = 0; j < b; ++j) {
                const bool border = i == 0 || i == a - 1 || j == 0 || j == b - 1;
                // Inner cells are not examined, so a filled rectangle passes as well.
                if (border && !hasCell(cells, column + i, row + j)) return false;
            }
        }
        return true;
    });
}

bool checkLNum(const engine::Array* group, int a, int b) {
    const Cells cells = sortedCells(group);
    // The arms share the corner, so 3 x 3 needs 5 balls. Both loops start at 1 because the corner
    // is itself a ball of the group.
    return anyCornerFits(cells, a, b, static_cast<long long>(a) + b - 1, [&](int column, int row) {
        for (int j = 1; j < b; ++j) {
            if (!hasCell(cells, column, row + j)) return false;
        }
        for (int i = 1; i < a; ++i) {
            if (!hasCell(cells, column + i, row)) return false;
        }
        return true;
    });
}

bool checkTenNum(const engine::Array* group, int a, int b) {
    const Cells cells = sortedCells(group);
    if (static_cast<long long>(cells.size()) < static_cast<long long>(a) + b - 1) return false;
    // With a = 5 and b = 3, n is 2 and m is 1: the centre, four cells sideways and two vertically
    // make the 7 required above. The two counts agree for odd sizes.
    const int n = (a - 1) / 2;
    const int m = (b - 1) / 2;
    // Every ball is tried, without the early stop of the corner search, because the left and lower
    // arms sort before the centre. No board limits are needed: an arm that leaves the board finds
    // no ball there.
    for (const BallCell* centre : cells) {
        const int column = centre->column();
        const int row = centre->row();
        bool fits = true;
        for (int k = 1; fits && k <= n; ++k) {
            fits = hasCell(cells, column - k, row) && hasCell(cells, column + k, row);
        }
        for (int k = 1; fits && k <= m; ++k) {
            fits = hasCell(cells, column, row + k) && hasCell(cells, column, row - k);
        }
        if (fits) return true;
    }
    return false;
}
