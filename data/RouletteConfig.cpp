/*
 * Reads the two wheel tables and joins them: a show row holds place and odds, and reaches its
 * prize through preId. The join is made at each call and no pointer is kept, so the tables can
 * load in either order.
 */
#include "data/RouletteConfig.h"

RouletteConfig* RouletteConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<RouletteConfig>(amf);
}

const RowReader<RouletteConfig>& RouletteConfig::reader() {
    using F = Fields<RouletteConfig>;
    // The truncated fields drop the fraction: a dayLimit sent as 2.9 is stored as 2.
    static const RowReader<RouletteConfig> instance{
        F::integer("gid", &RouletteConfig::id),
        F::integer("category", &RouletteConfig::category),
        F::integer("quantity", &RouletteConfig::quantity),
        F::truncatedFloat("itemId", &RouletteConfig::itemId),
        F::truncatedFloat("dayLimit", &RouletteConfig::dayLimit),
    };
    return instance;
}

RouletteShowConfig* RouletteShowConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<RouletteShowConfig>(amf);
}

const RowReader<RouletteShowConfig>& RouletteShowConfig::reader() {
    using F = Fields<RouletteShowConfig>;
    static const RowReader<RouletteShowConfig> instance{
        F::integer("gid", &RouletteShowConfig::id),       F::integer("preId", &RouletteShowConfig::preId),
        F::integer("panel", &RouletteShowConfig::panel),  F::real("showProp", &RouletteShowConfig::showProp),
        F::real("hitProp", &RouletteShowConfig::hitProp),
    };
    return instance;
}

int RouletteShowConfig::getAmount() const {
    // preId is matched against the prize row's id, not the show row's own.
    const auto* prize = configRow<RouletteConfig>("RouletteConfig", preId);
    return prize ? prize->quantity : 0;
}

int RouletteShowConfig::getType() const {
    const auto* prize = configRow<RouletteConfig>("RouletteConfig", preId);
    // A 0 can mean a missing prize row as well as a category of 0.
    return prize ? prize->category : 0;
}
