#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A reminder: its kind and the notification its button posts.
class RemindConfig : public GameConfig {
public:
    static RemindConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<RemindConfig>& reader();

    std::string getContent() const;

    int warnType = 0;
    std::string action;
};
