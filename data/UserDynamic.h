#pragma once

#include <cstdint>
#include <string>

#include "data/GameObject.h"

// A news line about another player.
class UserDynamic : public GameObject {
public:
    // Null for a missing or null node.
    static UserDynamic* generateByAmf(const orn::OrnASObject* object);

    std::string content;
    int64_t timeTicks = 0;
};
