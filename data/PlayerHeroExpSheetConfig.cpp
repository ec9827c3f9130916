/*
 * Reads experience rows through one shared reader, which stores "gid" in the inherited id, so that
 * a row is found by its level.
 */
#include "data/PlayerHeroExpSheetConfig.h"

PlayerHeroExpSheetConfig* PlayerHeroExpSheetConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<PlayerHeroExpSheetConfig>(amf);
}

const RowReader<PlayerHeroExpSheetConfig>& PlayerHeroExpSheetConfig::reader() {
    using F = Fields<PlayerHeroExpSheetConfig>;
    static const RowReader<PlayerHeroExpSheetConfig> instance{
        F::integer("maxExp", &PlayerHeroExpSheetConfig::maxExp),
        F::integer("gid", &PlayerHeroExpSheetConfig::id),
    };
    return instance;
}
