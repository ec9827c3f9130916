#pragma once

#include <string>

#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// The common part of the server's named records (player, mail, guild, dungeon, events, rewards).
class GameObject : public engine::Object {
public:
    // Reads "gid", "name" and "desc" into the target; absent keys keep what the target holds.
    static void generateGameObjectByAmf(const orn::OrnASObject* object, GameObject* target);

    int gid = 0;
    std::string name;
    std::string desc;
};
