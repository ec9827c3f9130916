/*
 * Holds the registered battle without owning it; a context already replaced leaves its successor
 * registered when destroyed.
 */
#include "battle/BattleContext.h"

namespace {
BattleContext* g_current = nullptr;
}

BattleContext::~BattleContext() {
    if (g_current == this) g_current = nullptr;
}

BattleContext* BattleContext::current() {
    return g_current;
}

void BattleContext::setCurrent(BattleContext* context) {
    g_current = context;
}
