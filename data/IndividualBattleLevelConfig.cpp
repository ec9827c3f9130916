/*
 * Maps the packet fields of a PvP level band row onto its members.
 */
#include "data/IndividualBattleLevelConfig.h"

IndividualBattleLevelConfig* IndividualBattleLevelConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<IndividualBattleLevelConfig>(amf);
}

const RowReader<IndividualBattleLevelConfig>& IndividualBattleLevelConfig::reader() {
    using F = Fields<IndividualBattleLevelConfig>;
    using I = IndividualBattleLevelConfig;
    // The table is static, so it is built on the first call and the same reference is returned
    // afterwards.
    static const RowReader<IndividualBattleLevelConfig> instance{
        F::integer("type", &I::type),         F::integer("gid", &I::id),
        F::integer("category", &I::category), F::integer("minLevel", &I::minLevel),
        F::integer("maxLevel", &I::maxLevel),
    };
    return instance;
}
