/*
 * Turns an AMF node into an autoreleased record: a missing node gives null, otherwise the base
 * fields are read before its own two.
 */
#include "data/UserDynamic.h"

#include "data/RecordFields.h"

UserDynamic* UserDynamic::generateByAmf(const orn::OrnASObject* object) {
    if (record_fields::isMissing(object)) return nullptr;
    auto* dynamic = new UserDynamic();
    dynamic->autorelease();
    generateGameObjectByAmf(object, dynamic);
    record_fields::readInt64(object, "timeTicks", dynamic->timeTicks);
    record_fields::readText(object, "content", dynamic->content);
    return dynamic;
}
