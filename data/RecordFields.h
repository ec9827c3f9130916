#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Object.h"
#include "net/amf/OrnASObject.h"

// Readers shared by the server records: a key that is absent leaves the field as it is.
namespace record_fields {

using List = engine::Retained<engine::Array>;

// True when the node is missing or an AMF null.
bool isMissing(const orn::OrnASObject* node);

void readInt(const orn::OrnASObject* object, const char* key, int& field);
// The 32-bit integer reading, sign-extended.
void readInt64(const orn::OrnASObject* object, const char* key, int64_t& field);
void readBool(const orn::OrnASObject* object, const char* key, bool& field);
void readText(const orn::OrnASObject* object, const char* key, std::string& field);
// Lists through the registry's readers; no list when the value has no member list.
void readStringList(const orn::OrnASObject* object, const char* key, List& field);
void readIntegerList(const orn::OrnASObject* object, const char* key, List& field);
// One Ranker per child that is an object; other children (null included) are skipped.
void readRankers(const orn::OrnASObject* object, const char* key, List& field);

// The game's clock as the records compare it; 0 without a model context.
double modelNow();

}  // namespace record_fields
