/*
 * Looks up growth values by level and curve, and finds the curve jump that applies to a hero. A
 * value lookup fetches the row whose id is the level and reads one list element from it. The jump
 * lookup scans its whole section instead, since its rows are matched by heroConfigId and jumpLevel
 * rather than by id.
 */
#include "data/GrowthSimConfig.h"

namespace {

GrowthSimConfig* rowOfLevel(int level) {
    return configRow<GrowthSimConfig>("GrowthSimConfig", level);
}

}  // namespace

GrowthSimConfig* GrowthSimConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GrowthSimConfig>(amf);
}

const RowReader<GrowthSimConfig>& GrowthSimConfig::reader() {
    using F = Fields<GrowthSimConfig>;
    static const RowReader<GrowthSimConfig> instance{
        F::integer("gid", &GrowthSimConfig::id),
        F::list("values", FieldKind::FloatList, &GrowthSimConfig::values),
        F::list("skillValues", FieldKind::FloatList, &GrowthSimConfig::skillValues),
        F::list("equipValues", FieldKind::FloatList, &GrowthSimConfig::equipValues),
    };
    return instance;
}

float GrowthSimConfig::getValue(int level, int curve) {
    GrowthSimConfig* row = rowOfLevel(level);
    // Curves count from 1: curve 3 reads element 2, and curve 0 becomes index -1, for which
    // floatAt gives 0.
    return row ? floatAt(row->values.get(), curve - 1) : 0.0f;
}

float GrowthSimConfig::getEquipValue(int level, int curve) {
    GrowthSimConfig* row = rowOfLevel(level);
    return row ? floatAt(row->equipValues.get(), curve - 1) : 0.0f;
}

float GrowthSimConfig::getSkillValue(int level) {
    GrowthSimConfig* row = rowOfLevel(level);
    return row ? floatAt(row->skillValues.get(), 0) : 0.0f;
}

GrowthSimHeroConfig* GrowthSimHeroConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GrowthSimHeroConfig>(amf);
}

const RowReader<GrowthSimHeroConfig>& GrowthSimHeroConfig::reader() {
    using F = Fields<GrowthSimHeroConfig>;
    static const RowReader<GrowthSimHeroConfig> instance{
        F::integer("gid", &GrowthSimHeroConfig::id),
        F::integer("heroConfigId", &GrowthSimHeroConfig::heroConfigId),
        F::integer("heroAttribute", &GrowthSimHeroConfig::heroAttribute),
        F::integer("jumpLevel", &GrowthSimHeroConfig::jumpLevel),
        F::integer("targetGrowthSim", &GrowthSimHeroConfig::targetGrowthSim),
        F::integer("targetLevel", &GrowthSimHeroConfig::targetLevel),
    };
    return instance;
}

GrowthSimHeroConfig* GrowthSimHeroConfig::getGrowSimConfig(int heroConfigId, int level, int statistic) {
    (void)statistic;
    engine::Dictionary* rows = getConfig("GrowthSimHeroConfig");
    if (!rows) return nullptr;
    GrowthSimHeroConfig* chosen = nullptr;
    for (const auto& entry : *rows) {
        auto* row = dynamic_cast<GrowthSimHeroConfig*>(entry.second);
        // Only jumps above the level are dropped, so a jump applies from exactly its own level on.
        if (!row || row->heroConfigId != heroConfigId || row->jumpLevel > level) continue;
        // With jump levels 10, 20 and 30, level 25 picks 20 and level 5 picks none, giving null.
        // The strict comparison keeps the earlier row on a tie.
        if (!chosen || row->jumpLevel > chosen->jumpLevel) chosen = row;
    }
    return chosen;
}
