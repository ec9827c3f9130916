#pragma once

#include <string>

namespace Json {
class CharReaderBuilder;
class Value;
}  // namespace Json

namespace engine {

// Parses JSON text that came from outside with the builder's settings. False, with the reason in
// *errors, for malformed text and for nesting past the builder's "stackLimit", which the JSON library
// reports by throwing rather than by its return value.
bool parseJsonText(const Json::CharReaderBuilder& builder, const std::string& text, Json::Value& out,
                   std::string* errors = nullptr);

}  // namespace engine
