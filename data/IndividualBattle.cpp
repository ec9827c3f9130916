/*
 * Turns a packet node into a PvP event record and judges whether a level may enter it now.
 * generateByAmf fills the base part before the event's own fields. getIndividualBattleState uses
 * the model clock and the level band and leaves the received state field aside.
 */
#include "data/IndividualBattle.h"

#include "data/RecordFields.h"

IndividualBattle* IndividualBattle::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* battle = new IndividualBattle();
    battle->autorelease();
    generateGameObjectByAmf(object, battle);
    using namespace record_fields;
    readInt(object, "index", battle->index);
    readInt(object, "startTime", battle->startTime);
    readInt(object, "endTime", battle->endTime);
    readInt(object, "minLevel", battle->minLevel);
    readInt(object, "maxLevel", battle->maxLevel);
    readInt(object, "state", battle->state);
    readRankers(object, "hpRankList", battle->hpRankList);
    readRankers(object, "levelRankList", battle->levelRankList);
    readText(object, "name", battle->name);
    readText(object, "imageName", battle->imageName);
    readText(object, "battleID", battle->battleID);
    readText(object, "battleDesc", battle->battleDesc);
    return battle;
}

int IndividualBattle::getIndividualBattleState(int level) const {
    const double now = record_fields::modelNow();
    if (static_cast<double>(startTime) > now) return 0;
    // The times go before the band, so an event that is over gives 3 for every level. The end is
    // exclusive: a clock equal to endTime is over.
    if (now >= static_cast<double>(endTime)) return 3;
    if (minLevel != -1 && level < minLevel) return 1;
    // Both bounds are inclusive. With a band of 10 to 20, level 9 gives 1, level 20 gives 2 and
    // level 21 gives 1.
    if (maxLevel == -1 || level <= maxLevel) return 2;
    return 1;
}

bool IndividualBattle::getShowRanks(const std::string& /*name*/) const {
    return false;
}
