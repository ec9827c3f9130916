#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A daily login bonus; the daily reward replies carry rows of the same keys.
class DailyBonusIDConfig : public GameConfig {
public:
    static DailyBonusIDConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<DailyBonusIDConfig>& reader();

    int bonusType = 0;
    int amount = 0;
    int itemId = 0;
    int cardType = 0;
    int cardId = 0;
    std::string pic;
};
