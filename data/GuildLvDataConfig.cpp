/*
 * Maps the packet fields of a guild level row onto its members.
 */
#include "data/GuildLvDataConfig.h"

GuildLvDataConfig* GuildLvDataConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GuildLvDataConfig>(amf);
}

const RowReader<GuildLvDataConfig>& GuildLvDataConfig::reader() {
    using F = Fields<GuildLvDataConfig>;
    using G = GuildLvDataConfig;
    // Built once, on the first call, and shared by later ones. "gid" goes to the inherited id,
    // while "level" has a member of its own.
    static const RowReader<GuildLvDataConfig> instance{
        F::integer("level", &G::level),
        F::integer("accInvestment", &G::accInvestment),
        F::integer("costBonus", &G::costBonus),
        F::integer("gachaLv", &G::gachaLv),
        F::integer("maxMember", &G::maxMember),
        F::integer("gid", &G::id),
        F::integer("accPopularity", &G::accPopularity),
    };
    return instance;
}
