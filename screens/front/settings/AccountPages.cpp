/*
 * Shared helpers for account pages: closing a page, packing texts as call arguments, sending an
 * action through the game's gateway and reading a text from the reply.
 */
#include "screens/front/settings/AccountPages.h"

#include "app/DataManager.h"
#include "app/GameData.h"
#include "engine/base/Log.h"
#include "net/amf/OrnASObject.h"
#include "ui/kit/CustomerLayer.h"

namespace account_pages {

void closePage(CustomerLayer* page) {
    // Holds a reference for the whole call, since leaving the parent could otherwise drop the last
    // one while the page is still in use.
    engine::Retained<CustomerLayer> keep(page);
    if (CustomerLayer* owner = page->getParentLayer())
        owner->popNormalLayer(page, true);
    else
        page->removeFromParentAndCleanup(true);
}

orn::OrnASObject* textArguments(std::initializer_list<std::string> texts) {
    orn::OrnASObject* arguments =
        orn::OrnASObject::objectArrayWithCapacity(static_cast<unsigned>(texts.size()));
    // Arguments are appended in the order given, so callers must list them as the action expects.
    for (const std::string& text : texts)
        orn::appendAmfArgument(arguments,
                               orn::OrnASObject::objectWithString(text.c_str(), orn::kStringLength));
    return arguments;
}

// Returns false when there is no gateway; neither callback is then handed on, so the caller must
// react to the result itself.
bool send(const char* action, cppCallback* success, cppCallback* failure, orn::OrnASObject* arguments) {
    DataManager* gateway = GameData::getInstance()->dataManager;
    if (!gateway) {
        engine::log(engine::LogLevel::Warning, "%s: no gateway to send through", action);
        return false;
    }
    gateway->send(action, success, failure, arguments, false, true, true);
    return true;
}

std::string textOf(const orn::OrnASObject* reply, const char* key) {
    const orn::OrnASObject* value = reply ? reply->valueForKey(key) : nullptr;
    return value ? value->getStringValue() : std::string();
}

}  // namespace account_pages
