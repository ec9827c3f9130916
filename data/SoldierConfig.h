/*
 * Declares a soldier kind as a registry row: raw base stats filled by the reader, and getters that
 * scale them to a level passed in by the caller. The object holds no level of its own, so one row
 * can serve soldiers of different levels.
 */
#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A soldier kind of the adventure and the endless cave, with its stats by level.
class SoldierConfig : public GameConfig {
public:
    static SoldierConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<SoldierConfig>& reader();

    int getAttack1(int level) const;
    int getDefence(int level) const;
    int getAgility(int level) const;
    int getDexterity(int level) const;
    int getMaxHp(int level) const;
    int getMaxSp(int level) const;

    std::string getName() const;
    std::string getDescription() const;
    std::string getImage() const;
    std::string getAni() const;
    std::string getAttackSound() const;
    std::string getBeAttackSound() const;

    int cType = 0;
    int attr = 0;
    int flyer = 0;
    int atkType = 0;
    int attFrame1 = 0;
    int attFrame2 = 0;
    int attFrame3 = 0;
    int attEvent1 = 0;
    int attEvent2 = 0;
    int attEvent3 = 0;
    // Base value before growth; use getAttack1 for the attack at a level.
    int atk = 0;
    int hp = 0;
    int sp = 0;
    int defense = 0;
    int agility = 0;
    int dexterity = 0;
    int charaType = 0;  // 3: attack grows with the level
};
