/*
 * Maps the packet fields of a gem pack row onto its members and makes its name.
 */
#include "data/IngotConfig.h"

#include "data/TextFormat.h"

IngotConfig* IngotConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<IngotConfig>(amf);
}

const RowReader<IngotConfig>& IngotConfig::reader() {
    using F = Fields<IngotConfig>;
    static const RowReader<IngotConfig> instance{
        F::integer("count", &IngotConfig::count),
        F::integer("price", &IngotConfig::price),
        F::text("image", &IngotConfig::image),
        F::text("productID", &IngotConfig::productID),
        F::text("anProductID", &IngotConfig::anProductID),
        F::integer("gid", &IngotConfig::id),
        F::text("localPrice", &IngotConfig::localPrice),
    };
    return instance;
}

std::string IngotConfig::getName() const {
    // The name comes from the gem count, not from a text table: a count of 60 gives "60宝石".
    return formatText("%d宝石", count);
}
