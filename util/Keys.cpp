/*
 * Picks the keys and texts the game uses out of up to three layers: a value installed in the
 * process, a value read from the settings store, and a constant built in here. The 128-bit keys
 * and the btea text live in one shared, mutex-guarded table, which loadSettings fills, the install
 * functions override and reset empties. Their getters lock the table and return a copy. The store
 * and account texts bypass the table and query the settings store at each call, so neither
 * loadSettings nor reset affects them.
 */
#include "util/Keys.h"

#include <cstdio>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"

namespace keys {

const char* const kSaveFileKeySetting = "RILO_SAVE_FILE_KEY";
const char* const kConfigKeySetting = "RILO_CONFIG_KEY";
const char* const kBteaKeySetting = "RILO_BTEA_KEY";
const char* const kRemoteCallKeySetting = "RILO_REMOTE_CALL_KEY";
const char* const kSocketKeySetting = "RILO_SOCKET_KEY";
const char* const kStoreSetupKeySetting = "RILO_STORE_SETUP_KEY";
const char* const kAccountCredentialSetting = "RILO_ACCOUNT_CREDENTIAL";
const char* const kSessionTokenSetting = "RILO_SESSION_TOKEN";

namespace {

// Fixed once: the sample package and every existing save are enciphered under these.
constexpr xxtea::Key kSaveFileKey{0x6C69B352u, 0x9E1F4A07u, 0x33D8C2E5u, 0x5A0B76F1u};
constexpr xxtea::Key kConfigKey{0xC04F1E8Au, 0x27B6D953u, 0x8E5A0C3Fu, 0x46F1B29Du};
constexpr const char* kBteaKeyText = "rilo-zur-state-1";
// The store's public key of this build; a release sets its own through the setting.
constexpr const char* kStoreSetupKey =
    "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA5FWCR/"
    "sIAFdZeaz+sYEd7Sg1So5uRczNRm8xXtOpvSBkK1QQoVW2aaVcndQAufwhaF30KM7v/VD28MsHe49lheunwLghFNxmyJ6/"
    "8ygh2b8tQx8c0gosGARYpQNqcGPzmdP+V0GDjiAzP5wtZscrnFj8"
    "c7XYARciAxhhHugkwLiFVd3p53X982C5cviTknbXUbEcSTzrvDvSBjyXR9xjsRGxY24obAfaSYk6uZgw5GIo77OmaUGykup82X9fWBOU"
    "3YFLwwQds6i8i3Kg5iudyOF00n68CrCqLXWarGviVP92qLyThMyYdHWoDP1s403ED5FSzSjdfht+Sl+jYQ+CuQIDAQAB";
constexpr const char* kAccountCredential = "rilo-local-account";
constexpr const char* kSessionToken = "rilo-local-session";

// An absent setting reads as empty text, so a setting stored as empty counts as absent too and
// gives the fallback.
std::string textSetting(const char* name, const char* fallback) {
    const std::string text = engine::UserDefault::getInstance().getStringForKey(name);
    return text.empty() ? std::string(fallback) : text;
}

// Two optionals per key keep the layers apart: loadSettings can rewrite the lower one without
// disturbing what a test installed. An optional without a value means that the layer has nothing
// to say. The mutex guards all of them.
struct Overrides {
    std::mutex mutex;
    // Installed by tests and tools; these win over the settings.
    std::optional<xxtea::Key> saveFile;
    std::optional<xxtea::Key> config;
    std::optional<std::string> bteaText;
    std::optional<xxtea::Key> remoteCall;
    std::optional<xxtea::Key> socket;
    // Read from the settings store.
    std::optional<xxtea::Key> saveFileSetting;
    std::optional<xxtea::Key> configSetting;
    std::optional<std::string> bteaTextSetting;
    std::optional<xxtea::Key> remoteCallSetting;
    std::optional<xxtea::Key> socketSetting;
};

// A function-local static is built on first use, and C++ makes that construction thread-safe, so a
// getter may be the first caller from any thread.
Overrides& overrides() {
    static Overrides instance;
    return instance;
}

// Absent and malformed settings both give nullopt, so the built-in key applies in either case;
// only the malformed one is logged, by its name.
std::optional<xxtea::Key> keySetting(const char* name) {
    const std::string text = engine::UserDefault::getInstance().getStringForKey(name);
    if (text.empty()) return std::nullopt;
    auto key = parseKey(text);
    // The value itself is never written out.
    if (!key)
        engine::log(engine::LogLevel::Warning, "setting %s is not a 128-bit key; using the built-in one",
                    name);
    return key;
}

// The order of the tests is the precedence. T is deduced from all three arguments, so they must
// agree on one type. The result is returned by value, which lets callers copy it out while they
// still hold the lock.
template <typename T>
T pick(const std::optional<T>& installed, const std::optional<T>& setting, const T& fallback) {
    if (installed) return *installed;
    if (setting) return *setting;
    return fallback;
}

}  // namespace

// Rereads all five table settings on each call. A setting that has since been removed comes back
// as nullopt and overwrites the earlier value, which restores the default. Installed values are
// left alone and keep winning.
void loadSettings() {
    const auto saveFile = keySetting(kSaveFileKeySetting);
    const auto config = keySetting(kConfigKeySetting);
    const auto remoteCall = keySetting(kRemoteCallKeySetting);
    const auto socket = keySetting(kSocketKeySetting);
    const std::string btea = engine::UserDefault::getInstance().getStringForKey(kBteaKeySetting);
    // The lock is taken only after the store has been read and any warnings logged, so threads
    // asking for a key never wait on that work. Assigning all five under one lock keeps a getter
    // from running halfway through the update.
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.saveFileSetting = saveFile;
    o.configSetting = config;
    o.remoteCallSetting = remoteCall;
    o.socketSetting = socket;
    o.bteaTextSetting = btea.empty() ? std::nullopt : std::optional<std::string>(btea);
}

xxtea::Key defaultSaveFileKey() {
    return kSaveFileKey;
}
xxtea::Key defaultConfigKey() {
    return kConfigKey;
}
std::string defaultBteaKeyText() {
    return kBteaKeyText;
}

std::string defaultStoreSetupKey() {
    return kStoreSetupKey;
}
std::string defaultAccountCredential() {
    return kAccountCredential;
}
std::string defaultSessionToken() {
    return kSessionToken;
}

// Takes no lock, because it touches only the settings store and a constant, not the shared table.
std::string storeSetupKey() {
    return textSetting(kStoreSetupKeySetting, kStoreSetupKey);
}
std::string accountCredential() {
    return textSetting(kAccountCredentialSetting, kAccountCredential);
}
std::string sessionToken() {
    return textSetting(kSessionTokenSetting, kSessionToken);
}

// Each group of eight digits becomes one word, first digit highest. The length must be exactly 32,
// so a prefix such as 0x or surrounding spaces make the text invalid.
std::optional<xxtea::Key> parseKey(const std::string& hex) {
    if (hex.size() != 32) return std::nullopt;
    xxtea::Key key{};
    for (std::size_t word = 0; word < 4; ++word) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const char c = hex[word * 8 + i];
            uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return std::nullopt;
            }
            // Shifts the digits read so far up by four bits and puts the new one below: for
            // "0000001F" the value is 1 after seven digits, then 1 << 4 | 15 = 31.
            value = value << 4 | digit;
        }
        key[word] = value;
    }
    return key;
}

// The inverse of parseKey, always in lower case. The zero padding to eight digits per word
// matters: without it a word such as 0x1F would shorten the text and parseKey would reject it. The
// array holds 32 digits and the terminating null.
std::string formatKey(const xxtea::Key& key) {
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", key[0], key[1], key[2], key[3]);
    return text;
}

// The lock_guard lives until the returned copy has been made, so an install on another thread
// cannot change the key halfway through the copy.
xxtea::Key saveFileKey() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    return pick(o.saveFile, o.saveFileSetting, kSaveFileKey);
}

xxtea::Key configKey() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    return pick(o.config, o.configSetting, kConfigKey);
}

// Falls back to the built-in save-file constant, not to saveFileKey(): overriding the save-file
// key leaves this one unchanged, and both must be set if they are to stay equal.
xxtea::Key remoteCallKey() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    return pick(o.remoteCall, o.remoteCallSetting, kSaveFileKey);
}

// Like remoteCallKey, independent of any override of the save-file key.
xxtea::Key socketKey() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    return pick(o.socket, o.socketSetting, kSaveFileKey);
}

std::string bteaKeyText() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    // The constant is wrapped in a std::string because pick needs the same type as the two
    // optionals hold.
    return pick(o.bteaText, o.bteaTextSetting, std::string(kBteaKeyText));
}

// Takes effect at the next saveFileKey() call; copies handed out earlier keep the old value.
void installSaveFileKey(const xxtea::Key& key) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().saveFile = key;
}

void installConfigKey(const xxtea::Key& key) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().config = key;
}

void installBteaKeyText(const std::string& text) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().bteaText = text;
}

void installRemoteCallKey(const xxtea::Key& key) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().remoteCall = key;
}

void installSocketKey(const xxtea::Key& key) {
    std::lock_guard<std::mutex> lock(overrides().mutex);
    overrides().socket = key;
}

// Clears both layers under one lock. Settings that are still in the store do not count again until
// loadSettings runs.
void reset() {
    Overrides& o = overrides();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.saveFile.reset();
    o.config.reset();
    o.bteaText.reset();
    o.remoteCall.reset();
    o.socket.reset();
    o.saveFileSetting.reset();
    o.configSetting.reset();
    o.bteaTextSetting.reset();
    o.remoteCallSetting.reset();
    o.socketSetting.reset();
}

}  // namespace keys
