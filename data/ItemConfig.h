#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// An item kind with its shop price.
class ItemConfig : public GameConfig {
public:
    static ItemConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<ItemConfig>& reader();

    std::string getName() const;
    std::string getDesc() const;
    std::string getIcon() const;
    std::string getImage() const;

    int price = 0;
    int originalPrice = 0;
    int showInShop = 0;
    int canBeUsed = 0;
    std::string moneyType;  // "G": gems; anything else gold
    int hasTimeEffect = 0;
    int orderNum = 0;
    int vipLevel = 0;
};
