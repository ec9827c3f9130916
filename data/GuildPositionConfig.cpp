/*
 * Maps the packet fields of a guild position row and looks up its name by id.
 */
#include "data/GuildPositionConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

GuildPositionConfig* GuildPositionConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<GuildPositionConfig>(amf);
}

const RowReader<GuildPositionConfig>& GuildPositionConfig::reader() {
    using F = Fields<GuildPositionConfig>;
    using G = GuildPositionConfig;
    // "authority" is a list, so its entry also states the element kind; "gid" fills the inherited
    // id.
    static const RowReader<GuildPositionConfig> instance{
        F::integer("requireInvestment", &G::requireInvestment),
        F::integer("dailyGuildPoint", &G::dailyGuildPoint),
        F::integer("maxNumber", &G::maxNumber),
        F::integer("power", &G::power),
        F::list("authority", FieldKind::IntegerList, &G::authority),
        F::integer("gid", &G::id),
    };
    return instance;
}

std::string GuildPositionConfig::getName() const {
    // The name is not a field of the row: id 2 asks for the text under
    // "guildPositionConfig:name:2".
    return getLocalizedString(formatText("guildPositionConfig:name:%d", id), std::string());
}
