/*
 * Loads system mail templates: generateByAmf hands the packet node to generateRow, and the reader
 * ties four text keys and the id to members.
 */
#include "data/SystemMailConfig.h"

SystemMailConfig* SystemMailConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<SystemMailConfig>(amf);
}

const RowReader<SystemMailConfig>& SystemMailConfig::reader() {
    using F = Fields<SystemMailConfig>;
    static const RowReader<SystemMailConfig> instance{
        F::text("title", &SystemMailConfig::title), F::text("message", &SystemMailConfig::message),
        F::text("yes", &SystemMailConfig::yes),     F::text("no", &SystemMailConfig::no),
        F::integer("gid", &SystemMailConfig::id),
    };
    return instance;
}
