#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// Experience to pass from one hero level to the next (the row id is the level).
class PlayerHeroExpSheetConfig : public GameConfig {
public:
    static PlayerHeroExpSheetConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<PlayerHeroExpSheetConfig>& reader();

    int maxExp = 0;
};
