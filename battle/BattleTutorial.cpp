/*
 * Holds the director in use as an unowned pointer; installing null falls back to the static
 * default.
 */
#include "battle/BattleTutorial.h"

namespace {
BattleTutorial g_none;
BattleTutorial* g_current = &g_none;
}  // namespace

BattleTutorial* BattleTutorial::current() {
    return g_current;
}

void BattleTutorial::install(BattleTutorial* tutorial) {
    g_current = tutorial ? tutorial : &g_none;
}
