#pragma once

#include <optional>

// Level-up of a skill or equipment card from its experience. `needFor(n)` is the experience the
// sheet row n asks to reach level n, or nothing when the sheet has no row n. A card at or above
// `maxLevel` is set to it and keeps its experience. Otherwise it climbs while the next row exists
// and its experience reaches that row's need; a card that climbed to `maxLevel` or to the last row
// it can reach ends with exp 0, and one that could not climb keeps what it has.
template <typename NeedFor>
void climbCardLevels(int& level, int& exp, int maxLevel, NeedFor needFor) {
    if (level >= maxLevel) {
        level = maxLevel;
        return;
    }
    int reached = level;
    bool sheetEnds = false;
    while (reached < maxLevel) {
        const std::optional<int> needed = needFor(reached + 1);
        if (!needed) {
            sheetEnds = true;
            break;
        }
        if (exp < *needed) break;
        exp -= *needed;
        reached += 1;
    }
    if (reached > level && (reached >= maxLevel || sheetEnds)) exp = 0;
    level = reached;
}
