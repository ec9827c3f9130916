#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// Growth values of one level (the row id is the level). A missing row or curve element reads 0.
class GrowthSimConfig : public GameConfig {
public:
    static GrowthSimConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GrowthSimConfig>& reader();

    // Element curve - 1 of "values" of the level's row.
    static float getValue(int level, int curve);
    // Element curve - 1 of "equipValues".
    static float getEquipValue(int level, int curve);
    // Element 0 of "skillValues" (the enemies' curve).
    static float getSkillValue(int level);

    ListField values;       // floats: hero curves
    ListField skillValues;  // floats
    ListField equipValues;  // floats: equipment curves
};

// A curve jump of one hero growth row: from jumpLevel on, the hero reads another curve at a moved
// level.
class GrowthSimHeroConfig : public GameConfig {
public:
    static GrowthSimHeroConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GrowthSimHeroConfig>& reader();

    // The row of that hero growth row with the largest jumpLevel not above the level; of equal jump
    // levels the one stored first. The statistic index is not used.
    static GrowthSimHeroConfig* getGrowSimConfig(int heroConfigId, int level, int statistic);

    int heroConfigId = 0;
    int heroAttribute = 0;
    int jumpLevel = 0;
    int targetGrowthSim = 0;
    int targetLevel = 0;
};
