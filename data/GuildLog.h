#pragma once

#include <string>

#include "engine/base/Object.h"

namespace orn {
class OrnASObject;
}

// One line of a guild's log.
class GuildLog : public engine::Object {
public:
    // Always a record: a missing or null node gives one with the defaults.
    static GuildLog* generateByAmf(const orn::OrnASObject* object);

    // "%m-%d %H:%M" in local time; "" when the time is not positive.
    std::string getTimeString() const;

    std::string logDetail;
    int logTime = 0;
};
