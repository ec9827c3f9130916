/*
 * Supplies the address of the game definition and turns the fetched property list into one the
 * game state can use. readChecked parses the file and passes its root to checked, which works on
 * copies and lets keepIf strip listed values that fail isWebAddress or isRelativePage. An unusable
 * root or first server entry rejects the whole definition, whereas a bad address or page costs
 * just its own key. No state is kept between calls.
 */
#include "screens/front/startup/GameDefinition.h"

#include <cctype>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/PropertyList.h"
#include "engine/platform/UserDefault.h"

#ifndef RILO_GAME_DEFINITION_URL
#define RILO_GAME_DEFINITION_URL "http://127.0.0.1:8080/1.7/quastel/prod/quastel_en.plist"
#endif

namespace game_definition {

namespace {

const char* const kTopAddresses[] = {"cdnurl", "storeurl", "privacyurl"};
const char* const kServerAddresses[] = {"url", "configurl", "chaturl", "webviewurl", "payNotifyUrl"};
const char* const kPages[] = {
    "annoucementurl",  "gachaAnnoucementurl", "pkAnnoucementurl", "worldintrourl",     "rulesinrourl",
    "pkrulesintrourl", "goldAnnoucementurl",  "inviterulesurl",   "guildBossRulesurl", "vipUrl",
    "playerBattleUrl", "guildBattleUrl"};

bool hasUnsafeCharacters(const std::string& text) {
    // As unsigned char, bytes above 0x7f, such as those of UTF-8 text, stay positive and do not
    // count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == ' ') return true;
    return false;
}

// Drops `key` from `dict` when it is present and fails `check`.
template <typename Check>
void keepIf(engine::Dictionary* dict, const char* key, Check check, const char* where) {
    engine::Object* value = dict->objectForKey(key);
    if (!value) return;
    auto* text = dynamic_cast<engine::String*>(value);
    // A value that is no string is dropped like one that fails the check. An absent key has
    // already returned without a log line.
    if (text && check(text->getString())) return;
    engine::log(engine::LogLevel::Warning, "game definition: %s \"%s\" refused and left out", where, key);
    dict->removeObjectForKey(key);
}

}  // namespace

std::string definitionAddress() {
    const std::string override = engine::UserDefault::getInstance().getStringForKey(kAddressSetting);
    return override.empty() ? std::string(RILO_GAME_DEFINITION_URL) : override;
}

bool isWebAddress(const std::string& address) {
    if (hasUnsafeCharacters(address)) return false;
    std::size_t rest = 0;
    if (address.compare(0, 7, "http://") == 0)
        rest = 7;
    else if (address.compare(0, 8, "https://") == 0)
        rest = 8;
    else
        return false;
    const std::size_t end = address.find_first_of("/?#", rest);
    const std::string authority =
        address.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    // The host starts after the last "@". The authority "a@b:80" gives "b:80" and passes, while
    // "a@" leaves nothing and ":80" has a port but no host, so both are refused.
    const std::size_t at = authority.rfind('@');
    const std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool isRelativePage(const std::string& path) {
    if (path.empty() || hasUnsafeCharacters(path) || path[0] == '/' || path[0] == '\\') return false;
    if (path.find("://") != std::string::npos || path.find('\\') != std::string::npos) return false;
    // A colon ahead of the first slash marks a scheme: "a:b/c" is refused, "a/b:c" is not.
    const std::size_t colon = path.find(':');
    const std::size_t slash = path.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return false;  // a scheme
    std::size_t start = 0;
    // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b"
    // passes. The walk ends with the path part, at "?" or "#", so dots in a query do not count. A
    // trailing slash gives one last empty segment.
    while (start <= path.size()) {
        std::size_t stop = path.find_first_of("/?#", start);
        if (stop == std::string::npos) stop = path.size();
        if (path.compare(start, stop - start, "..") == 0) return false;
        if (stop == path.size() || path[stop] != '/') break;
        start = stop + 1;
    }
    return true;
}

engine::Dictionary* checked(engine::Object* root) {
    auto* source = dynamic_cast<engine::Dictionary*>(root);
    if (!source) {
        engine::log(engine::LogLevel::Warning, "game definition: the root is no dictionary");
        return nullptr;
    }
    auto* servers = dynamic_cast<engine::Array*>(source->objectForKey("gameserver"));
    if (!servers || !dynamic_cast<engine::Dictionary*>(servers->objectAtIndex(0))) {
        engine::log(engine::LogLevel::Warning, "game definition: no \"gameserver\" entry");
        return nullptr;
    }
    // Keys are removed from copies, so the caller's parsed tree keeps its contents.
    engine::Dictionary* copy = source->copy();
    for (const char* key : kTopAddresses) keepIf(copy, key, isWebAddress, "address");
    for (const char* key : kPages) keepIf(copy, key, isRelativePage, "page");
    engine::Array* entries = engine::Array::createWithCapacity(servers->count());
    for (std::size_t i = 0; i < servers->count(); ++i) {
        auto* entry = dynamic_cast<engine::Dictionary*>(servers->objectAtIndex(i));
        if (!entry) {
            engine::log(engine::LogLevel::Warning, "game definition: server entry %zu is no dictionary", i);
            // An empty dictionary holds the place of a bad entry, because servers are selected by
            // their position in this list.
            entries->addObject(engine::Dictionary::create());
            continue;
        }
        engine::Dictionary* server = entry->copy();
        for (const char* key : kServerAddresses) keepIf(server, key, isWebAddress, "server address");
        entries->addObject(server);
    }
    copy->setObject(entries, "gameserver");
    return copy;
}

engine::Dictionary* readChecked(const std::string& path) {
    engine::Object* root = engine::PropertyList::readFile(path);
    if (!root) {
        engine::log(engine::LogLevel::Warning, "game definition: %s is not a property list", path.c_str());
        return nullptr;
    }
    return checked(root);
}

}  // namespace game_definition
