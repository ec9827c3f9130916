#pragma once

#include <string>

#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// One row of a ranking (guild boss damage, levels, PvP events).
class Ranker : public engine::Object {
public:
    // Always a record: a missing or null node gives one with the defaults.
    static Ranker* generateByAmf(const orn::OrnASObject* object);

    // "server_name", or the name alone when there is no server.
    std::string getShowName() const;

    std::string server;
    std::string name;
    int score = 0;
    int rank = 0;
    int level = 0;
};
