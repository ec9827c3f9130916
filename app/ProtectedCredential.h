#pragma once

#include <string>

// The automatic-login credential under "PLAYER_SERVER_PASSWORD": the one reader and writer of that
// setting. The value is sealed with AES-256-GCM under the key store's "PLAYER_SERVER_PASSWORD" key,
// a fresh 12-byte nonce each time and the setting's name as associated data, and stored as
// "1:" + Base64(nonce || ciphertext || tag). Nothing here logs the credential or the stored text.
namespace ProtectedCredential {

constexpr const char* kSettingKey = "PLAYER_SERVER_PASSWORD";

// The credential, or "" when none is stored or the stored text cannot be opened (another version,
// bad Base64, a missing key, a changed byte, a value sealed for another setting).
std::string load();
// Seals and stores `credential` ("" stores ""), then flushes the settings. False when it could not be
// sealed; the setting is then cleared so no stale credential stays behind.
bool store(const std::string& credential);

// The stored form of `credential` for the setting `settingKey` (exposed for the tamper tests).
std::string sealFor(const std::string& settingKey, const std::string& credential);

}  // namespace ProtectedCredential
