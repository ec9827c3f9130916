#pragma once

#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

class GameLayer;

namespace testing_support {

// The design point at the centre of a board cell (column 0 to 5, row 0 to 4).
engine::Point boardCellCentre(int column, int row);

// An adjacent swap of two movable balls of the battle that makes a line of three, the first in board
// order; false when there is none.
bool findLineSwap(const GameLayer* battle, std::pair<int, int>& from, std::pair<int, int>& to);

// The cells of the move hint the battle shows, mover first; false while it shows none.
bool hintedPath(const GameLayer* battle, std::vector<std::pair<int, int>>& cells);

}  // namespace testing_support
