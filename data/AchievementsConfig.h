#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// An achievement and its rewards.
class AchievementsConfig : public GameConfig {
public:
    static AchievementsConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<AchievementsConfig>& reader();

    std::string getName() const;
    std::string getDesc() const;
    std::string getCategoryName() const;
    // The rewards as one text: gems, gold, skill, items, chest, joined by ",".
    std::string getRewardDesc() const;

    std::string type;
    std::string message;
    int figure = 0;
    int money = 0;
    int skillId = 0;
    int gold = 0;
    int itemId = 0;
    int itemCount = 0;
    int cardListId = 0;
    int category = 0;  // numbered from 0
};
