/*
 * Reads daily bonus rows through a table that ties each packet key to a field of the row.
 */
#include "data/DailyBonusIDConfig.h"

DailyBonusIDConfig* DailyBonusIDConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<DailyBonusIDConfig>(amf);
}

// The table is built on first use and shared by all rows. The key "gid" fills id, which the row
// inherits from GameConfig.
const RowReader<DailyBonusIDConfig>& DailyBonusIDConfig::reader() {
    using F = Fields<DailyBonusIDConfig>;
    static const RowReader<DailyBonusIDConfig> instance{
        F::integer("bonusType", &DailyBonusIDConfig::bonusType),
        F::integer("gid", &DailyBonusIDConfig::id),
        F::integer("amount", &DailyBonusIDConfig::amount),
        F::integer("itemId", &DailyBonusIDConfig::itemId),
        F::integer("cardType", &DailyBonusIDConfig::cardType),
        F::integer("cardId", &DailyBonusIDConfig::cardId),
        F::text("pic", &DailyBonusIDConfig::pic),
    };
    return instance;
}
