/*
 * Turns the login credential into a sealed text in the user settings and back. store seals through
 * sealFor and writes the result; load undoes those steps in reverse: prefix, Base64, key, then
 * authenticated open. A failed step yields an empty string, so load's caller cannot tell it from
 * nothing stored; only the log does.
 */
#include "app/ProtectedCredential.h"

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "platform/KeyStore.h"
#include "util/Aead.h"
#include "util/Crypto.h"

namespace ProtectedCredential {

namespace {

constexpr const char* kVersionPrefix = "1:";
constexpr const char* kKeyName = "PLAYER_SERVER_PASSWORD";

}  // namespace

std::string sealFor(const std::string& settingKey, const std::string& credential) {
    if (credential.empty()) return std::string();
    const std::string key = keyStore().key(kKeyName, true);
    std::string sealed;
    if (key.empty() || !aead::seal(key, credential, settingKey, sealed)) return std::string();
    // The prefix stays outside the Base64 so that load can check the form before it decodes
    // anything.
    return kVersionPrefix + encodeBase64(sealed);
}

std::string load() {
    const std::string stored = engine::UserDefault::getInstance().getStringForKey(kSettingKey);
    if (stored.empty()) return std::string();
    const std::string prefix = kVersionPrefix;
    std::string sealed, plain;
    // A text shorter than the prefix, such as "1", also compares unequal, so substr below never
    // starts past the end.
    if (stored.compare(0, prefix.size(), prefix) != 0) {
        engine::log(engine::LogLevel::Warning, "stored credential: unknown form, ignored");
        return std::string();
    }
    if (!decodeBase64(stored.substr(prefix.size()), sealed)) {
        engine::log(engine::LogLevel::Warning, "stored credential: not Base64, ignored");
        return std::string();
    }
    const std::string key = keyStore().key(kKeyName, false);
    if (key.empty()) {
        engine::log(engine::LogLevel::Warning, "stored credential: its key is missing, ignored");
        return std::string();
    }
    if (!aead::open(key, sealed, kSettingKey, plain)) {
        engine::log(engine::LogLevel::Warning, "stored credential: authentication failed, ignored");
        return std::string();
    }
    return plain;
}

bool store(const std::string& credential) {
    engine::UserDefault& settings = engine::UserDefault::getInstance();
    const std::string sealed = sealFor(kSettingKey, credential);
    // An empty credential also seals to "", so only a non-empty one with an empty result is a
    // failure.
    const bool ok = credential.empty() || !sealed.empty();
    if (!ok) engine::log(engine::LogLevel::Error, "credential not stored: it could not be sealed");
    settings.setStringForKey(kSettingKey, sealed);
    settings.flush();
    return ok;
}

}  // namespace ProtectedCredential
