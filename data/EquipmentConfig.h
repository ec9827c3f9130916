#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

class Equipment;

// An equipment kind. Stats grow along the equipment curve cardType; cardType 4 has none.
class EquipmentConfig : public GameConfig {
public:
    static constexpr int kNoStatsCardType = 4;

    static EquipmentConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<EquipmentConfig>& reader();

    std::string getName() const;
    std::string getDescription() const;
    std::string getIcon() const;
    std::string getImage() const;

    int getDirect(int level) const;
    int getShoot(int level) const;
    int getMagic(int level) const;
    int getDefense(int level) const;
    int getAgility(int level) const;
    int getDexterity(int level) const;

    // A new autoreleased card of this kind at level 1, with a fresh local id.
    Equipment* createEquipment() const;

    int rarity = 0;
    int maxLv = 0;
    int ctype = 0;
    int world = 0;
    int evoDest = 0;
    int mate1 = 0;
    int mate2 = 0;
    int mate3 = 0;
    int mate4 = 0;
    int mate5 = 0;
    int dAttr = 0;
    int sAttr = 0;
    int mAttr = 0;
    int reference = 0;
    int expBonus = 0;
    int effect = 0;
    int cost = 0;
    int specialEffects = 0;
    float specialEffectsValue = 0.0f;
    float specialEffectsFactor = 0.0f;
    int evolution = 0;
    int cardType = 0;
    int direct = 0;
    int shoot = 0;
    int magic = 0;
    int defense = 0;
    int agility = 0;
    int dexterity = 0;

    // Marked by the card catalogue on kinds the player has never owned; never read nor stored.
    bool notDiscovered = false;

private:
    int linearStat(int base, int level) const;
    int rootStat(int base, int level) const;
};

// Experience per card level, one column per rarity (column 5 - rarity). The row id is the level.
class EquipExpSheetConfig : public GameConfig {
public:
    static EquipExpSheetConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<EquipExpSheetConfig>& reader();

    // 0 when the list or the column is missing.
    int getMaxExp(int column) const;
    int getExpAsMaterial(int column) const;

    ListField maxExp;         // integers: experience needed to reach this level
    ListField expAsMaterial;  // integers: experience a card of this level gives as material
};
