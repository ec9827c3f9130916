/*
 * Keeps the single roster pointer that is installed from outside, null until then, and counts a
 * team's fighters with HP above zero.
 */
#include "app/FightRoster.h"

#include "engine/base/Array.h"

namespace {
FightRoster* installed = nullptr;
}

int FightRoster::livingCount(engine::Array* team) const {
    if (!team) return 0;
    int living = 0;
    for (engine::Object* fighter : *team)
        if (currentHp(fighter) > 0) ++living;
    return living;
}

void setFightRoster(FightRoster* roster) {
    installed = roster;
}

FightRoster* fightRoster() {
    return installed;
}
