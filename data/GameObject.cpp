/*
 * Fills the fields shared by named records into an existing target; a null node or target changes
 * nothing.
 */
#include "data/GameObject.h"

#include "data/RecordFields.h"

void GameObject::generateGameObjectByAmf(const orn::OrnASObject* object, GameObject* target) {
    if (!object || !target) return;
    record_fields::readInt(object, "gid", target->gid);
    record_fields::readText(object, "name", target->name);
    record_fields::readText(object, "desc", target->desc);
}
