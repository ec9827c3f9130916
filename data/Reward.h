#pragma once

#include <cstdint>
#include <string>

#include "data/GameObject.h"

// A pending reward the player can collect until its end time.
class Reward : public GameObject {
public:
    // Null for a missing or null node.
    static Reward* generateByAmf(const orn::OrnASObject* object);

    std::string message;
    std::string rewardKey;
    int64_t endTime = 0;
};
