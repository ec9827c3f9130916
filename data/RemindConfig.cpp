/*
 * Reads reminder rows; the text shown is not part of the row but is looked up by its id in the
 * localized strings.
 */
#include "data/RemindConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

RemindConfig* RemindConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<RemindConfig>(amf);
}

const RowReader<RemindConfig>& RemindConfig::reader() {
    using F = Fields<RemindConfig>;
    static const RowReader<RemindConfig> instance{
        F::integer("warnType", &RemindConfig::warnType),
        F::integer("gid", &RemindConfig::id),
        F::text("action", &RemindConfig::action),
    };
    return instance;
}

std::string RemindConfig::getContent() const {
    // The id picks the text: row 3 asks for "remindConfig:content:3".
    return getLocalizedString(formatText("remindConfig:content:%d", id), std::string());
}
