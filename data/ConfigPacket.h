#pragma once

#include <string>

#include "util/Xxtea.h"

namespace orn {
class OrnASObject;
}

// The configuration packet as it travels: an AMF packet (version 3, one body, target "null",
// response "/1") compressed with zlib and enciphered with XXTEA over its whole words.
namespace ConfigPacket {

// The packet bytes; empty, with the reason in *error, when the body cannot be written.
std::string encode(const orn::OrnASObject* body, const xxtea::Key& key, std::string* error = nullptr);

// The first body's value, autoreleased; null, with the reason in *error, for a packet under 8 bytes,
// one that does not inflate or inflates past kMaxInflatedSize, a version other than 3, or any AMF
// error.
orn::OrnASObject* decode(const std::string& bytes, const xxtea::Key& key, std::string* error = nullptr);

// Four times the largest configuration we read (a 35,000-row packet inflates to 4.2 MB).
constexpr std::size_t kMaxInflatedSize = 16u * 1024u * 1024u;

}  // namespace ConfigPacket
