#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// What a guild level needs and gives (the row id is the level).
class GuildLvDataConfig : public GameConfig {
public:
    static GuildLvDataConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GuildLvDataConfig>& reader();

    int level = 0;
    int accInvestment = 0;  // investment needed for the level
    int costBonus = 0;      // percent
    int gachaLv = 0;
    int maxMember = 0;
    int accPopularity = 0;
};
