#pragma once

#include <string>

// AES-256-GCM on OpenSSL, for small secrets kept on the device. The sealed form is
// nonce (12 bytes) || ciphertext || tag (16 bytes); the nonce is fresh random bytes on every seal.
namespace aead {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// False when the key is not 32 bytes or OpenSSL fails; `sealed` is then empty.
bool seal(const std::string& key, const std::string& plain, const std::string& associated,
          std::string& sealed);
// False when the key is not 32 bytes, the text is too short, or authentication fails (a changed byte,
// another key or other associated data); `plain` is then empty.
bool open(const std::string& key, const std::string& sealed, const std::string& associated,
          std::string& plain);

}  // namespace aead
