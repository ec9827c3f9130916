#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A position within a guild (1 master, 2 vice master, 3 member).
class GuildPositionConfig : public GameConfig {
public:
    static GuildPositionConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GuildPositionConfig>& reader();

    std::string getName() const;

    int requireInvestment = 0;
    int dailyGuildPoint = 0;
    int maxNumber = 0;
    int power = 0;
    ListField authority;  // integers
};
