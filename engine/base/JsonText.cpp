/*
 * Runs the JSON reader so that both ways it can fail, a false result or an exception, reach the
 * caller as false plus a reason.
 */
#include "engine/base/JsonText.h"

#include <json/json.h>

#include <memory>

namespace engine {

bool parseJsonText(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
                   std::string* errors) {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string reason;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &out, &reason);
    } catch (const Json::Exception& e) {
        reason = e.what();
    }
    // A failed parse can leave partial content, so out is reset to null.
    if (!parsed) out = Json::Value();
    if (errors) *errors = reason;
    return parsed;
}

}  // namespace engine
