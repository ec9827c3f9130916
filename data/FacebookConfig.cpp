/*
 * Builds sharing-reward rows from AMF nodes through one shared field table, and looks up the text
 * shown for a row by its id.
 */
#include "data/FacebookConfig.h"

#include "data/TextFormat.h"
#include "util/I18nManager.h"

FacebookConfig* FacebookConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<FacebookConfig>(amf);
}

const RowReader<FacebookConfig>& FacebookConfig::reader() {
    using F = Fields<FacebookConfig>;
    static const RowReader<FacebookConfig> instance{
        F::integer("itemId", &FacebookConfig::itemId),
        F::integer("gid", &FacebookConfig::id),
        F::integer("itemCount", &FacebookConfig::itemCount),
        F::integer("gachaId", &FacebookConfig::gachaId),
        F::text("message", &FacebookConfig::message),
        F::text("rewardMessage", &FacebookConfig::rewardMessage),
    };
    return instance;
}

// The key comes from the row id, so row 3 asks for "facebookConfig:message:3"; the fallback passed
// is an empty text, not the message field.
std::string FacebookConfig::getMessage() const {
    return getLocalizedString(formatText("facebookConfig:message:%d", id), std::string());
}
