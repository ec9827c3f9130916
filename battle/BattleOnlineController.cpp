/*
 * Keeps one shared pointer that starts at a do-nothing object, so callers need no null check;
 * install stores it without taking ownership.
 */
#include "battle/BattleOnlineController.h"

namespace {
BattleOnlineController g_none;
BattleOnlineController* g_current = &g_none;
}  // namespace

BattleOnlineController* BattleOnlineController::current() {
    return g_current;
}

void BattleOnlineController::install(BattleOnlineController* controller) {
    g_current = controller ? controller : &g_none;
}
