#pragma once

#include <array>
#include <utility>
#include <vector>

#include "battle/BoardRuns.h"

class GameLayer;

namespace autoplay {

// A board cell as the planner weighs it: what a drag and the falls after a dissolve do with it.
struct PlanCell {
    int kind = 0;             // 0: an empty cell, or a new ball whose kind is not known yet
    bool matches = false;     // takes part in runs
    bool selectable = false;  // can be picked, and swapped by a drag passing over it
    bool falls = false;       // falls into a hole below it
};
using PlanBoard = std::array<std::array<PlanCell, kBoardRows>, kBoardColumns>;

// Balls of kinds 1 to 5 (index 0 unused).
using KindCounts = std::array<int, 6>;

struct PlannedDrag {
    // The picked cell first, then one neighbouring cell a step (diagonals too); empty: no drag
    // within reach makes a line.
    std::vector<std::pair<int, int>> cells;
    // Groups dissolved by the drag and by the falls of balls already on the board (new balls are
    // not known, so their lines are not counted), and the balls of each kind in them.
    int groups = 0;
    KindCounts balls{};
    int score = 0;
};

// The running battle's board.
PlanBoard readBoard(const GameLayer& battle);

// What a drag along `cells` leaves: the board after every swap, lines not yet dissolved.
PlanBoard dragResult(const PlanBoard& board, const std::vector<std::pair<int, int>>& cells);

// Dissolves the lines of `board` and lets the balls above fall, level after level, as the battle
// does (with unknown new balls); the groups and balls of every level.
void resolveBoard(PlanBoard board, int& groups, KindCounts& balls);

// The best drag of at most `maxSteps` steps. Every drag the board allows is tried on a copy with the
// battle's own line rule (findBoardRuns) and its falls: groups count most (each is a combo), then
// the balls by the worth of their attack (melee, ranged, magic, attack-up, defence-up), with a bonus
// for the first balls of an attack kind the round still lacks (`roundBalls`), less a little for
// every step (the move time runs). Ties keep the first drag in board order, so a board always gives
// the same drag.
PlannedDrag planDrag(const PlanBoard& board, const KindCounts& roundBalls, int maxSteps);

}  // namespace autoplay
