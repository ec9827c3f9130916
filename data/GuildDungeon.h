#pragma once

#include "data/GameObject.h"
#include "engine/base/Array.h"

class GuildBossConfig;

// A guild's boss dungeon: its boss, times, levels and rankings. Its "name" is the key of its fight.
class GuildDungeon : public GameObject {
public:
    // Null for a missing or null node.
    static GuildDungeon* generateByAmf(const orn::OrnASObject* object);

    // The boss row of "dungeonConfigId", or null.
    GuildBossConfig* getConfig() const;
    // For a guild level: 0 not offered to it, 3 boss beaten, 1 not started, 2 running, -1 over.
    int getDungeonState(int level) const;

    int dungeonConfigId = 0;
    int startTime = 0;
    int endTime = 0;
    int currentHP = 0;
    int state = 0;
    int newGuild = 0;
    engine::Retained<engine::Array> levels;         // integers
    engine::Retained<engine::Array> hpRankList;     // Ranker
    engine::Retained<engine::Array> levelRankList;  // Ranker
};
