/*
 * Loads the rows of loading tips and tutorial dialogue lines, which carry only an id. The text is
 * fetched by a key built from that id, so the packet needs no wording.
 */
#include "data/SystemTipsConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

SystemTipsConfig* SystemTipsConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<SystemTipsConfig>(amf);
}

const RowReader<SystemTipsConfig>& SystemTipsConfig::reader() {
    using F = Fields<SystemTipsConfig>;
    static const RowReader<SystemTipsConfig> instance{F::integer("gid", &SystemTipsConfig::id)};
    return instance;
}

SystemTipsConfig* SystemTipsConfig::getRandomTip() {
    const engine::Dictionary* tips = getConfig("SystemTipsConfig");
    // The cast gives null when the drawn object is not a tip row, so callers must check the
    // result.
    return tips ? dynamic_cast<SystemTipsConfig*>(tips->randomObject()) : nullptr;
}

// The row with id 7 looks up "systemTipsConfig:content:7".
std::string SystemTipsConfig::getContent() const {
    return getLocalizedString(formatText("systemTipsConfig:content:%d", id), std::string());
}

TotuDialogConfig* TotuDialogConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<TotuDialogConfig>(amf);
}

const RowReader<TotuDialogConfig>& TotuDialogConfig::reader() {
    using F = Fields<TotuDialogConfig>;
    static const RowReader<TotuDialogConfig> instance{F::integer("gid", &TotuDialogConfig::id)};
    return instance;
}

std::string TotuDialogConfig::getContent() const {
    return rowText("totuDialogConfig:content:%d", id);
}
