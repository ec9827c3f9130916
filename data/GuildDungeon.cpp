/*
 * Turns a packet node into a guild dungeon record and judges that record for a guild level.
 * generateByAmf fills the base part first and then the dungeon's own fields. getDungeonState works
 * from levels, currentHP and the two times against the model clock, not from the state field that
 * was read.
 */
#include "data/GuildDungeon.h"

#include "data/GameConfig.h"
#include "data/GuildBossConfig.h"
#include "data/RecordFields.h"
#include "engine/base/Value.h"

GuildDungeon* GuildDungeon::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* dungeon = new GuildDungeon();
    dungeon->autorelease();
    generateGameObjectByAmf(object, dungeon);
    using namespace record_fields;
    readInt(object, "dungeonConfigId", dungeon->dungeonConfigId);
    readInt(object, "startTime", dungeon->startTime);
    readInt(object, "endTime", dungeon->endTime);
    readInt(object, "currentHP", dungeon->currentHP);
    readInt(object, "state", dungeon->state);
    readInt(object, "newGuild", dungeon->newGuild);
    readIntegerList(object, "levels", dungeon->levels);
    readRankers(object, "hpRankList", dungeon->hpRankList);
    readRankers(object, "levelRankList", dungeon->levelRankList);
    return dungeon;
}

GuildBossConfig* GuildDungeon::getConfig() const {
    return configRow<GuildBossConfig>("GuildBossConfig", dungeonConfigId);
}

int GuildDungeon::getDungeonState(int level) const {
    if (!levels) return 0;
    bool offered = false;
    for (engine::Object* item : *levels) {
        const auto* value = dynamic_cast<const engine::Integer*>(item);
        if (value && value->getValue() == level) {
            offered = true;
            break;
        }
    }
    if (!offered) return 0;
    // Tested before the clock, so a beaten boss gives 3 even before startTime or after endTime.
    if (currentHP == 0) return 3;
    const double now = record_fields::modelNow();
    if (static_cast<double>(startTime) > now) return 1;
    // The end is exclusive: with endTime 200, a clock of 199.5 gives 2 and a clock of 200 gives
    // -1.
    if (static_cast<double>(endTime) > now) return 2;
    return -1;
}
