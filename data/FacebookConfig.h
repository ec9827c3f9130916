/*
 * Holds one sharing-reward row, filled from an AMF node through its field table, and gives the
 * row's localized message.
 */
#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A reward for sharing.
class FacebookConfig : public GameConfig {
public:
    static FacebookConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<FacebookConfig>& reader();

    std::string getMessage() const;

    int itemId = 0;
    int itemCount = 0;
    int gachaId = 0;
    std::string message;
    std::string rewardMessage;
};
