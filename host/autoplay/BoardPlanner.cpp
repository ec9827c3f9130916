/*
 * Searches the drags a board allows for the one with the highest score. readBoard copies the
 * battle into plain cells, and planDrag starts a depth-first search at each selectable cell. Every
 * step swaps two neighbours on one working board, scores the outcome through resolveBoard on a
 * copy, and undoes the swap on the way back. The battle is only read, so planning does not change
 * the game.
 */
#include "host/autoplay/BoardPlanner.h"

#include "battle/BallViewController.h"
#include "battle/GameLayer.h"

namespace autoplay {

namespace {

constexpr int kGroupWorth = 100;
constexpr KindCounts kBallWorth = {0, 12, 5, 3, 2, 1};
// Added once for a kind the round has none of yet. The 300 for kind 1 equals three groups, so it
// can outweigh a drag that dissolves more groups; kinds 4 and 5 earn nothing here.
constexpr KindCounts kFirstBallsWorth = {0, 300, 120, 80, 0, 0};
constexpr int kStepCost = 3;
// Levels of falls followed after the drag's own lines.
constexpr int kLevels = 4;

PlanCell& at(PlanBoard& board, int column, int row) {
    return board[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}
const PlanCell& at(const PlanBoard& board, int column, int row) {
    return board[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

// Balls that do not match are given kind 0, the same as an empty cell.
BoardKinds kindsOf(const PlanBoard& board) {
    BoardKinds kinds{};
    for (int c = 0; c < kBoardColumns; ++c)
        for (int r = 0; r < kBoardRows; ++r) {
            const PlanCell& cell = at(board, c, r);
            kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = cell.matches ? cell.kind : 0;
        }
    return kinds;
}

using Marks = std::array<std::array<bool, kBoardRows>, kBoardColumns>;

// One group: the 4-connected cells of one kind that lie in lines, as the battle's dissolve gathers.
void gather(const BoardKinds& kinds, Marks& marked, int column, int row, int kind) {
    if (column < 0 || column >= kBoardColumns || row < 0 || row >= kBoardRows) return;
    auto& mark = marked[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    if (!mark || kinds[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] != kind) return;
    mark = false;
    gather(kinds, marked, column - 1, row, kind);
    gather(kinds, marked, column + 1, row, kind);
    gather(kinds, marked, column, row - 1, kind);
    gather(kinds, marked, column, row + 1, kind);
}

// The falls after a dissolve: a hole takes the nearest ball above it that falls (balls that do not
// stay where they are); holes left at the top get new balls of unknown kind.
void fall(PlanBoard& board) {
    // Rows count upward and are filled from the bottom. A ball that does not fall is passed over,
    // so one above it can drop past it into the hole.
    for (int c = 0; c < kBoardColumns; ++c)
        for (int r = 0; r < kBoardRows; ++r) {
            if (at(board, c, r).kind != 0) continue;
            PlanCell fresh;
            fresh.selectable = fresh.falls = true;
            // Being non-zero keeps the new ball from being taken for a hole, while matches stays
            // false so that it counts towards no line.
            fresh.kind = -1;  // known to be there, not what it is
            for (int above = r + 1; above < kBoardRows; ++above) {
                PlanCell& candidate = at(board, c, above);
                if (candidate.kind != 0 && candidate.falls) {
                    fresh = candidate;
                    // The hole moves up to where the ball was, and the same pass fills it when r
                    // gets there.
                    candidate = PlanCell{};
                    break;
                }
            }
            at(board, c, r) = fresh;
        }
}

// One group of three kind 1 balls after 4 steps scores 100 - 12 + 36 = 124, and 300 more if the
// round had no kind 1 ball yet.
int worth(int groups, const KindCounts& balls, const KindCounts& roundBalls, int steps) {
    int score = groups * kGroupWorth - steps * kStepCost;
    for (int kind = 1; kind <= 5; ++kind) {
        const auto k = static_cast<std::size_t>(kind);
        score += balls[k] * kBallWorth[k];
        if (balls[k] > 0 && roundBalls[k] == 0) score += kFirstBallsWorth[k];
    }
    return score;
}

// Whether the cell is in a line of three across or up. The move phase's board holds no line, so a
// drag can only make lines through the cells it moved: looking there first spares the full
// examination (findBoardRuns) for the drags that make one.
bool inLine(const BoardKinds& kinds, int column, int row) {
    const int kind = kinds[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    return kind != 0 && lineThrough(column, row, [&](int c, int r) {
               return kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == kind;
           });
}

// State of one planDrag call. kinds mirrors board cell for cell, so both must change together;
// roundBalls is a reference and must outlive the search.
struct Search {
    const KindCounts& roundBalls;
    int maxSteps;
    PlanBoard board;
    BoardKinds kinds;
    bool quiet;  // the board held no line before the drag
    std::vector<std::pair<int, int>> path;
    PlannedDrag best;

    // Swapping kinds along with board avoids rebuilding it at every step. A second call with the
    // same cells restores both.
    void swapCells(int c1, int r1, int c2, int r2) {
        std::swap(at(board, c1, r1), at(board, c2, r2));
        std::swap(kinds[static_cast<std::size_t>(c1)][static_cast<std::size_t>(r1)],
                  kinds[static_cast<std::size_t>(c2)][static_cast<std::size_t>(r2)]);
    }

    void consider() {
        // A board that already held a line skips this shortcut, because that line may lie away
        // from the path.
        if (quiet) {
            bool moved = false;
            for (const auto& cell : path)
                if ((moved = inLine(kinds, cell.first, cell.second))) break;
            if (!moved) return;
        }
        if (findBoardRuns(kinds).count == 0) return;
        int groups = 0;
        KindCounts balls{};
        // resolveBoard takes its board by value, so the working board is intact for the next step.
        resolveBoard(board, groups, balls);
        const int score = worth(groups, balls, roundBalls, static_cast<int>(path.size()) - 1);
        // The test for an empty path lets the first drag that makes a line count even if its score
        // is 0 or less, since best.score starts at 0.
        if (best.cells.empty() || score > best.score) {
            best.cells = path;
            best.groups = groups;
            best.balls = balls;
            best.score = score;
        }
    }

    void extend(int column, int row, int fromColumn, int fromRow) {
        // The path holds the picked cell plus one cell a step, so with maxSteps 4 the search stops
        // at five cells. Each step has up to eight choices at first and seven afterwards, so the
        // work grows about sevenfold with every step allowed.
        if (static_cast<int>(path.size()) > maxSteps) return;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int c = column + dc, r = row + dr;
                if ((dc == 0 && dr == 0) || c < 0 || c >= kBoardColumns || r < 0 || r >= kBoardRows) continue;
                // Straight back undoes the last swap.
                if (c == fromColumn && r == fromRow) continue;
                if (!at(board, c, r).selectable) continue;
                swapCells(column, row, c, r);
                path.emplace_back(c, r);
                consider();
                extend(c, r, column, row);
                path.pop_back();
                swapCells(column, row, c, r);
            }
    }
};

}  // namespace

PlanBoard readBoard(const GameLayer& battle) {
    PlanBoard board{};
    for (int c = 0; c < kBoardColumns; ++c)
        for (int r = 0; r < kBoardRows; ++r) {
            const BallViewController* ball = battle.ballAt(c, r);
            // A cell without a ball keeps the default values: it cannot be picked or swapped, and
            // fall treats it as a hole.
            if (!ball) continue;
            PlanCell& cell = at(board, c, r);
            cell.kind = ball->kind;
            cell.matches = ball->canbeDis();
            cell.selectable = ball->canBeSelect();
            cell.falls = ball->canBeDown();
        }
    return board;
}

// An empty or one-cell path returns the board unchanged. The cells must lie on the board, as at
// does no range check.
PlanBoard dragResult(const PlanBoard& board, const std::vector<std::pair<int, int>>& cells) {
    PlanBoard out = board;
    for (std::size_t i = 1; i < cells.size(); ++i)
        std::swap(at(out, cells[i - 1].first, cells[i - 1].second), at(out, cells[i].first, cells[i].second));
    return out;
}

void resolveBoard(PlanBoard board, int& groups, KindCounts& balls) {
    groups = 0;
    balls = KindCounts{};
    for (int level = 0; level < kLevels; ++level) {
        const BoardKinds kinds = kindsOf(board);
        const BoardRuns found = findBoardRuns(kinds);
        if (found.count == 0) return;
        Marks marked{};
        for (int i = 0; i < found.count; ++i) {
            const BoardRun& run = found.runs[static_cast<std::size_t>(i)];
            for (int k = 0; k < run.length; ++k)
                marked[static_cast<std::size_t>(run.column + run.dc * k)]
                      [static_cast<std::size_t>(run.row + run.dr * k)] = true;
        }
        // gather clears marks as it collects a group, so it works on a copy; marked is still
        // needed to tell which cells to count and empty. Touching lines of one kind become one
        // group, those of different kinds stay separate.
        Marks unvisited = marked;
        for (int c = 0; c < kBoardColumns; ++c)
            for (int r = 0; r < kBoardRows; ++r) {
                const int kind = kinds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                if (unvisited[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]) {
                    ++groups;
                    gather(kinds, unvisited, c, r, kind);
                }
                if (!marked[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]) continue;
                // Other kinds still dissolve and count as a group, but they have no slot in balls.
                if (kind >= 1 && kind <= 5) ++balls[static_cast<std::size_t>(kind)];
                at(board, c, r) = PlanCell{};
            }
        fall(board);
    }
}

PlannedDrag planDrag(const PlanBoard& board, const KindCounts& roundBalls, int maxSteps) {
    const BoardKinds kinds = kindsOf(board);
    Search search{roundBalls, maxSteps, board, kinds, findBoardRuns(kinds).count == 0, {}, {}};
    for (int c = 0; c < kBoardColumns; ++c)
        for (int r = 0; r < kBoardRows; ++r) {
            if (!at(board, c, r).selectable) continue;
            search.path.assign(1, {c, r});
            // No cell has the coordinates -1, -1, so the first step may go in any direction.
            search.extend(c, r, -1, -1);
        }
    return search.best;
}

}  // namespace autoplay
