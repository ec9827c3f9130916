/*
 * Reads hero growth rows and finds the best multiplier among them for a hero and level.
 */
#include "data/HeroLevelBufferConfig.h"

HeroLevelBufferConfig* HeroLevelBufferConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<HeroLevelBufferConfig>(amf);
}

const RowReader<HeroLevelBufferConfig>& HeroLevelBufferConfig::reader() {
    using F = Fields<HeroLevelBufferConfig>;
    static const RowReader<HeroLevelBufferConfig> instance{
        F::integer("gid", &HeroLevelBufferConfig::id),
        F::integer("heroConfigId", &HeroLevelBufferConfig::heroConfigId),
        F::integer("needLevel", &HeroLevelBufferConfig::needLevel),
        F::integer("type", &HeroLevelBufferConfig::type),
        F::integer("subType", &HeroLevelBufferConfig::subType),
        F::real("value", &HeroLevelBufferConfig::value),
    };
    return instance;
}

float HeroLevelBufferConfig::getLevelValue(int heroConfigId, int level, int type, int mask) {
    // Starting at 1.0 makes it both the answer when nothing matches and the floor: a matching row
    // of 0.8 never replaces it.
    float result = 1.0f;
    engine::Dictionary* rows = getConfig("HeroLevelBufferConfig");
    if (!rows) return result;
    for (const auto& entry : *rows) {
        auto* row = dynamic_cast<HeroLevelBufferConfig*>(entry.second);
        if (!row || row->heroConfigId != heroConfigId || row->type != type || row->needLevel > level)
            continue;
        // Matching rows do not add up or multiply; the largest wins. With values 1.2 at needLevel
        // 10 and 1.5 at needLevel 30, level 20 gives 1.2 and level 30 gives 1.5.
        if ((row->subType & mask) > 0 && row->value > result) result = row->value;
    }
    return result;
}
