#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A level band of the guild PvP (type 1) and personal PvP (type 0) events.
class IndividualBattleLevelConfig : public GameConfig {
public:
    static IndividualBattleLevelConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<IndividualBattleLevelConfig>& reader();

    int type = 0;
    int category = 0;
    int minLevel = 0;
    int maxLevel = 0;  // -1: no top
};
