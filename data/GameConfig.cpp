/*
 * Builds the configuration registry from a packet body and converts AMF nodes into engine
 * containers. createGameConfig walks the known sections, readSection generates each row and files
 * it under its member name, and getConfig later finds a row by turning the id into a decimal key.
 * The list and map readers share readList and readMap, which take the conversion of one element as
 * a function. Lookups go through the current model context, so they find nothing until one with a
 * registry exists.
 */
#include "data/GameConfig.h"

#include <locale>
#include <sstream>

#include "data/ConfigSections.h"
#include "data/ModelContext.h"
#include "data/RowReader.h"
#include "engine/base/Value.h"
#include "net/amf/OrnASObject.h"
#include "util/Utilities.h"

namespace {

engine::Array* childrenOf(const orn::OrnASObject* node) {
    return node ? node->getChildren() : nullptr;
}

bool isNull(const orn::OrnASObject* node) {
    return node->getType() == orn::kTypeNull;
}

// Converts by the node's type tag; a type without its own case is read as an integer.
float elementAsFloat(const orn::OrnASObject* element) {
    switch (element->getType()) {
        case orn::kTypeNull:
            return 0.0f;
        case orn::kTypeDouble:
            return static_cast<float>(element->getDoubleValue());
        case orn::kTypeString:
            return GameConfig::parseFloatText(element->getStringValue());
        default:
            return static_cast<float>(element->getIntValue());
    }
}

// Member names and values of a map, in order, up to the first missing member.
template <typename Fn>
engine::Dictionary* readMap(const orn::OrnASObject* map, Fn value) {
    engine::Array* members = childrenOf(map);
    if (!members) return nullptr;
    engine::Dictionary* out = engine::Dictionary::create();
    for (engine::Object* item : *members) {
        auto* member = static_cast<const orn::OrnASObject*>(item);
        if (!member) break;
        // A member without a name has no key to be stored under, so it is skipped and the walk
        // goes on, whereas a null member ends it.
        if (!member->hasMemberName()) continue;
        out->setObject(value(member), member->memberNameString());
    }
    return out;
}

template <typename Fn>
engine::Array* readList(const orn::OrnASObject* list, Fn element) {
    engine::Array* elements = childrenOf(list);
    // No member list gives null, but an empty list gives an empty array, so callers can tell the
    // two apart.
    if (!elements) return nullptr;
    engine::Array* out = engine::Array::createWithCapacity(elements->count());
    for (engine::Object* item : *elements)
        out->addObject(element(static_cast<const orn::OrnASObject*>(item)));
    return out;
}

// The rows node must have a member list, because the loop dereferences it directly;
// createGameConfig checks this before calling.
engine::Dictionary* readSection(const ConfigSection& section, const orn::OrnASObject* rows) {
    engine::Dictionary* out = engine::Dictionary::create();
    for (engine::Object* item : *rows->getChildren()) {
        auto* row = static_cast<const orn::OrnASObject*>(item);
        if (!row || !row->hasMemberName()) continue;
        // A row whose generator returns null is left out, so looking it up later gives null as for
        // an absent id.
        if (GameConfig* value = section.generate(row)) out->setObject(value, row->memberNameString());
    }
    return out;
}

}  // namespace

engine::Dictionary* GameConfig::createGameConfig(const orn::OrnASObject* body) {
    engine::Dictionary* registry = engine::Dictionary::create();
    if (!childrenOf(body)) return registry;
    for (const ConfigSection& section : configSections()) {
        const orn::OrnASObject* rows = body->valueForKey(section.name);
        // A section the packet lacks gets no entry at all, so getConfig returns null for it rather
        // than an empty dictionary.
        if (!childrenOf(rows)) continue;
        registry->setObject(readSection(section, rows), section.name);
    }
    // kCardlistSection is carried by the packet and never kept: it is simply not among the sections.
    return registry;
}

engine::Dictionary* GameConfig::getConfig(const std::string& name) {
    ModelContext* context = ModelContext::current();
    engine::Dictionary* registry = context ? context->getConfigRegistry() : nullptr;
    return registry ? registry->get<engine::Dictionary>(name) : nullptr;
}

GameConfig* GameConfig::getConfig(const std::string& name, int id) {
    engine::Dictionary* section = getConfig(name);
    // Id 12 is looked up under "12". The key is the member name from the packet, so a row filed
    // under another name is not found here even if its id field is 12.
    return section ? section->get<GameConfig>(converIntToString(id)) : nullptr;
}

engine::Array* GameConfig::createIntegerArray(const orn::OrnASObject* list) {
    return readList(list,
                    [](const orn::OrnASObject* e) { return engine::Integer::create(e->getIntValue()); });
}

engine::Array* GameConfig::createFloatArray(const orn::OrnASObject* list) {
    return readList(list, [](const orn::OrnASObject* e) { return engine::Float::create(elementAsFloat(e)); });
}

engine::Array* GameConfig::createDoubleArray(const orn::OrnASObject* list) {
    return readList(list, [](const orn::OrnASObject* e) {
        // Doubles are read directly to keep their full precision; texts go through float first, so
        // "0.1" arrives as the nearest float widened to double.
        double value =
            e->getType() == orn::kTypeDouble ? e->getDoubleValue() : static_cast<double>(elementAsFloat(e));
        return engine::Double::create(value);
    });
}

engine::Array* GameConfig::createStringArray(const orn::OrnASObject* list) {
    return readList(list, [](const orn::OrnASObject* e) {
        switch (e->getType()) {
            case orn::kTypeString:
                return engine::String::create(e->getStringValue());
            case orn::kTypeInteger:
                return engine::String::create(converIntToString(e->getIntValue()));
            case orn::kTypeDouble: {
                std::ostringstream text;
                // The classic locale keeps "." as the decimal point whatever the global locale is.
                // The stream's default six significant digits apply: 3.0 gives "3" and 1234567.0
                // gives "1.23457e+06".
                text.imbue(std::locale::classic());
                text << e->getDoubleValue();
                return engine::String::create(text.str());
            }
            default:
                // An empty text is stored instead of skipping the element, so later elements keep
                // their positions.
                return engine::String::create(std::string());
        }
    });
}

engine::Dictionary* GameConfig::createIntegerValueKey(const orn::OrnASObject* map) {
    return readMap(map, [](const orn::OrnASObject* m) { return engine::Integer::create(m->getIntValue()); });
}

engine::Dictionary* GameConfig::createStringValueKey(const orn::OrnASObject* map) {
    return readMap(map, [](const orn::OrnASObject* m) {
        // Null is tested before the text is read; members of other types are passed to
        // getStringValue, with no number formatting as in createStringArray.
        return engine::String::create(isNull(m) ? std::string() : m->getStringValue());
    });
}

float GameConfig::parseFloatText(const std::string& text) {
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    stream >> value;
    // Text after the number is ignored, so "12.5 kg" gives 12.5; a text without a leading number,
    // or with one too large for a float, fails and gives 0.
    return stream.fail() ? 0.0f : value;
}

float floatAt(const engine::Array* list, int index) {
    if (!list || index < 0) return 0.0f;
    auto* box = list->at<engine::Float>(static_cast<std::size_t>(index));
    // A missing element or one of another class reads as 0, which the caller cannot tell from a
    // stored 0.
    return box ? box->getValue() : 0.0f;
}

int intAt(const engine::Array* list, int index) {
    if (!list || index < 0) return 0;
    auto* box = list->at<engine::Integer>(static_cast<std::size_t>(index));
    return box ? box->getValue() : 0;
}
