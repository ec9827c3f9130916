/*
 * Inspects a battle board on behalf of tests and leaves it unchanged: turns cells into design
 * points, searches for a swap that would complete a line, and copies out the hint on show. The
 * search tries a swap by redirecting cell lookups, so no ball is moved.
 */
#include "tests/support/BoardMoves.h"

#include <tuple>

#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/MoveHelperLayer.h"

namespace testing_support {

engine::Point boardCellCentre(int column, int row) {
    // Cells are 52 units square and the grid starts at (4, 5): cell (0, 0) gives (30, 31) and cell
    // (5, 4) gives (290, 239).
    return engine::Point((column + 0.5f) * 52 + 4, (row + 0.5f) * 52 + 5);
}

bool findLineSwap(const GameLayer* battle, std::pair<int, int>& from, std::pair<int, int>& to) {
    if (!battle) return false;
    // The kind a cell would hold after the swap: a lookup of either swapped cell reads the other
    // one. 0 means that nothing there can be part of a line.
    auto kindAt = [&](int c, int r, int fc, int fr, int tc, int tr) {
        if (c == fc && r == fr)
            std::tie(c, r) = std::make_pair(tc, tr);
        else if (c == tc && r == tr)
            std::tie(c, r) = std::make_pair(fc, fr);
        const BallViewController* ball = battle->ballAt(c, r);
        return ball && ball->canbeDis() ? ball->kind : 0;
    };
    auto makesLine = [&](int fc, int fr, int tc, int tr) {
        for (int r = 0; r < GameLayer::kRows; ++r)
            for (int c = 0; c < GameLayer::kColumns; ++c) {
                const int k = kindAt(c, r, fc, fr, tc, tr);
                if (!k) continue;
                // Testing a cell only as the left or top end of a run is enough, because the scan
                // visits every cell.
                if (c + 2 < GameLayer::kColumns && kindAt(c + 1, r, fc, fr, tc, tr) == k &&
                    kindAt(c + 2, r, fc, fr, tc, tr) == k)
                    return true;
                if (r + 2 < GameLayer::kRows && kindAt(c, r + 1, fc, fr, tc, tr) == k &&
                    kindAt(c, r + 2, fc, fr, tc, tr) == k)
                    return true;
            }
        return false;
    };
    for (int r = 0; r < GameLayer::kRows; ++r)
        for (int c = 0; c < GameLayer::kColumns; ++c) {
            const BallViewController* ball = battle->ballAt(c, r);
            if (!ball || !ball->canBeSelect()) continue;
            // Right and down cover all neighbours, since a left or up swap is the same pair seen
            // from its other cell.
            for (const auto& d : {std::make_pair(1, 0), std::make_pair(0, 1)}) {
                const int tc = c + d.first, tr = r + d.second;
                const BallViewController* other = battle->ballAt(tc, tr);
                // Exchanging equal kinds would leave the board as it was.
                if (!other || !other->canBeSelect() || other->kind == ball->kind) continue;
                if (makesLine(c, r, tc, tr)) {
                    from = {c, r};
                    to = {tc, tr};
                    return true;
                }
            }
        }
    return false;
}

bool hintedPath(const GameLayer* battle, std::vector<std::pair<int, int>>& cells) {
    cells.clear();
    const MoveHelperLayer* hint = battle ? battle->moveHelperLayer() : nullptr;
    if (!hint || !battle->moveHintShown()) return false;
    // Stops at the shorter list, so a column without a row is left out.
    for (std::size_t i = 0; i < hint->pathColumns().size() && i < hint->pathRows().size(); ++i)
        cells.emplace_back(hint->pathColumns()[i], hint->pathRows()[i]);
    return cells.size() >= 2;
}

}  // namespace testing_support
