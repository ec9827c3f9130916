#pragma once

#include <optional>
#include <string>

#include "util/Xxtea.h"

// The one home of the keys built into the game. Each has a built-in default that every save file and
// the sample configuration packet depend on; a setting of the same name overrides it (128-bit keys as
// 32 hexadecimal digits, most significant digit of word 0 first). Keys are never logged or shown.
namespace keys {

// Setting names of the overrides.
extern const char* const kSaveFileKeySetting;
extern const char* const kConfigKeySetting;
extern const char* const kBteaKeySetting;
extern const char* const kRemoteCallKeySetting;
extern const char* const kSocketKeySetting;
extern const char* const kStoreSetupKeySetting;
extern const char* const kAccountCredentialSetting;
extern const char* const kSessionTokenSetting;

// The save file.
xxtea::Key saveFileKey();
// Remote-call bodies, both ways. Its default is the save-file key's, which the game server speaks.
xxtea::Key remoteCallKey();
// The socket manager's text frames, both ways. Its default is the
// save-file key's, which the socket peer speaks.
xxtea::Key socketKey();
// Only the configuration packet.
xxtea::Key configKey();
// Key text of the `btea` blocks.
std::string bteaKeyText();

// Texts of the store and of the emulated account, read from the settings store at each call (main
// thread only), so a setting changed at run time applies to the next purchase check or account.
// The store's RSA public key: Base64 of its DER form, as the billing service is set up with.
std::string storeSetupKey();
// The emulated server's credential and session token, handed out at login and creation.
std::string accountCredential();
std::string sessionToken();

// The built-in defaults, for the sample-packet generator and for tests that check them.
xxtea::Key defaultSaveFileKey();
xxtea::Key defaultConfigKey();
std::string defaultBteaKeyText();
std::string defaultStoreSetupKey();
std::string defaultAccountCredential();
std::string defaultSessionToken();

// Reads a 128-bit key written as 32 hexadecimal digits; nothing when the text is not one.
std::optional<xxtea::Key> parseKey(const std::string& hex);
std::string formatKey(const xxtea::Key& key);

// Reads the overrides from the settings store. The launch sequence must call it on the main thread
// once the writable directory is set and before anything reads a key (the save file, the configuration
// packet, the first remote call); a setting changed later takes effect at the next call. Until then,
// and for settings that are absent or malformed, the defaults hold. Keys may be used from any thread.
void loadSettings();

// Process-wide overrides above the settings, for tests and tools; reset() drops them and the
// settings read by loadSettings.
void installSaveFileKey(const xxtea::Key& key);
void installConfigKey(const xxtea::Key& key);
void installBteaKeyText(const std::string& text);
void installRemoteCallKey(const xxtea::Key& key);
void installSocketKey(const xxtea::Key& key);
void reset();

}  // namespace keys
