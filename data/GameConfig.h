#pragma once

#include <string>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// Base of every table row, and the functions that turn the configuration packet's first body into
// the registry: section name -> row key (the member name, normally the id in decimal) -> row.
class GameConfig : public engine::Object {
public:
    int id = -1;

    // A new autoreleased registry; empty when the body is null or has no members.
    static engine::Dictionary* createGameConfig(const orn::OrnASObject* body);

    // Lookups in the registry of the installed model context; null when absent.
    static engine::Dictionary* getConfig(const std::string& name);
    static GameConfig* getConfig(const std::string& name, int id);

    // Readers of AMF lists and maps; each gives a new autoreleased container, or null when the
    // argument is null or has no member list.
    static engine::Array* createIntegerArray(const orn::OrnASObject* list);
    static engine::Array* createFloatArray(const orn::OrnASObject* list);
    static engine::Array* createDoubleArray(const orn::OrnASObject* list);
    // Texts stay texts; numbers give their decimal text; anything else the empty text.
    static engine::Array* createStringArray(const orn::OrnASObject* list);
    static engine::Dictionary* createIntegerValueKey(const orn::OrnASObject* map);
    static engine::Dictionary* createStringValueKey(const orn::OrnASObject* map);

    // One single-precision number read by a stream in the classic locale; 0 when there is none.
    static float parseFloatText(const std::string& text);
};

// The row of a section as its own class, or null when absent or of another class.
template <typename Row>
Row* configRow(const char* section, int id) {
    return dynamic_cast<Row*>(GameConfig::getConfig(section, id));
}
