/*
 * Copies single members of a server node into a record's fields. Each reader looks up its own key
 * and leaves the field alone when the object or the key is missing, so the calls that fill a
 * record can come in any order and its defaults survive a short packet.
 */
#include "data/RecordFields.h"

#include "data/GameConfig.h"
#include "data/ModelContext.h"
#include "data/Ranker.h"

namespace record_fields {

bool isMissing(const orn::OrnASObject* node) {
    return !node || node->getType() == orn::kTypeNull;
}

void readInt(const orn::OrnASObject* object, const char* key, int& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr)
        field = value->getIntValue();
}

void readInt64(const orn::OrnASObject* object, const char* key, int64_t& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr) {
        field = static_cast<int64_t>(value->getIntValue());
    }
}

void readBool(const orn::OrnASObject* object, const char* key, bool& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr) {
        // Any nonzero number counts as true, negative ones included.
        field = value->getIntValue() != 0;
    }
}

void readText(const orn::OrnASObject* object, const char* key, std::string& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr) {
        field = value->getStringValue();
    }
}

void readStringList(const orn::OrnASObject* object, const char* key, List& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr) {
        // A key that is present replaces the old list even when its value has no members to read.
        field.reset(GameConfig::createStringArray(value));
    }
}

void readIntegerList(const orn::OrnASObject* object, const char* key, List& field) {
    if (const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr) {
        field.reset(GameConfig::createIntegerArray(value));
    }
}

void readRankers(const orn::OrnASObject* object, const char* key, List& field) {
    const orn::OrnASObject* value = object ? object->valueForKey(key) : nullptr;
    engine::Array* children = value ? value->getChildren() : nullptr;
    // Unlike the two list readers above, a value without a child list keeps the old field; an
    // empty child list still stores an empty array.
    if (!children) return;
    engine::Array* rankers = engine::Array::createWithCapacity(children->count());
    for (engine::Object* item : *children) {
        auto* child = static_cast<const orn::OrnASObject*>(item);
        // Ranker::generateByAmf returns a record even for a null node, so without this filter a
        // null child would become a row of defaults.
        if (!child || child->getType() != orn::kTypeObject) continue;
        rankers->addObject(Ranker::generateByAmf(child));
    }
    field.reset(rankers);
}

double modelNow() {
    const ModelContext* context = ModelContext::current();
    return context ? context->now() : 0.0;
}

}  // namespace record_fields
