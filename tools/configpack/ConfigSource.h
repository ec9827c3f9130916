#pragma once

#include <string>

namespace Json {
class Value;
}
namespace orn {
class OrnASObject;
}

// The readable source form of the configuration packet: one "<Section>.json" per section, each a
// JSON array of rows in packet order; every row an object with an integer "gid" whose decimal text
// becomes the row's key. Sections are arrays because JSON objects do not keep their members' order.
namespace configpack {

// JSON integers become AMF integers (doubles outside the 29-bit range), reals doubles; the other
// kinds map to the same AMF kinds. Results are autoreleased.
orn::OrnASObject* jsonToAmf(const Json::Value& value);
// The reverse; an integral double outside the 29-bit range reads back as an integer.
Json::Value amfToJson(const orn::OrnASObject* node);

// Reads and checks every source of the directory and builds the packet's first body; null with a
// message naming the file, row and key when a source is malformed, names no section, has a row
// without an integer "gid" or with a gid already used, or carries a key its row class does not read.
orn::OrnASObject* readSources(const std::string& directory, std::string& error);

// The same from sources already parsed: an object of section name -> array of rows.
orn::OrnASObject* bodyFromSources(const Json::Value& sections, std::string& error);

// The first body back in the source form: section name -> array of rows.
Json::Value bodyToSources(const orn::OrnASObject* body);

// Writes the bytes through a temporary file renamed over the path, making its directories first.
bool writePacket(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace configpack
