#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A chest kind with its prices in the three currencies.
class GachaConfig : public GameConfig {
public:
    static GachaConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GachaConfig>& reader();

    int money = 0;
    int gold = 0;
    int gpoint = 0;
    int ctype = 0;  // 1 weapon, 2 skill, 3 guild, 5 armor, 6 accessory, 7 mystery
    int showInShop = 0;
};
