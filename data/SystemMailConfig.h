/*
 * Declares a mail template row whose texts come straight from the packet instead of being looked
 * up by id.
 */
#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A template of a system mail.
class SystemMailConfig : public GameConfig {
public:
    static SystemMailConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SystemMailConfig>& reader();

    std::string title;
    std::string message;
    std::string yes;
    std::string no;
};
