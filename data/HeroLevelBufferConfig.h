#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A multiplier a hero growth row gains from a level on.
class HeroLevelBufferConfig : public GameConfig {
public:
    static HeroLevelBufferConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<HeroLevelBufferConfig>& reader();

    // The largest value of the rows of that hero, type and level whose subType shares a bit with
    // the mask; never below 1.0, and 1.0 without a table.
    static float getLevelValue(int heroConfigId, int level, int type, int mask);

    int heroConfigId = 0;
    int needLevel = 0;
    int type = 0;
    int subType = 0;
    float value = 0.0f;
};
