#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

class HeroConfig;

// The growth row of a hero kind a player can own; an owned hero's configID names one.
class PlayerHeroConfig : public GameConfig {
public:
    static constexpr int kDefaultInitSkill = 2007;

    // "initSkill" absent: the row carries 2007.
    static PlayerHeroConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<PlayerHeroConfig>& reader();

    // The HeroConfig row of hcid, or null.
    HeroConfig* getConfig() const;
    // The growth value of statistic 1..8 (above 8 reads 1) at a level, with the curve jump applied
    // when "needChangeHeroAttribte" is 1.
    float getNewValueForGrow(int statistic, int level) const;

    int getAttack1(int level) const;
    int getAttack2(int level) const;
    int getAttack3(int level) const;
    int getDefence(int level) const;
    int getAgility(int level) const;
    int getDexterity(int level) const;
    int getMaxHp(int level) const;
    int getMaxSp(int level) const;
    int getCost(int level) const;
    int getStamina(int level) const;

    int stamina = 0;
    int staminaGR = 0;
    int hcid = 0;
    int maxLv = 0;
    int select = 0;
    int hpRecover = 0;
    float adjustFactor = 0.0f;
    int directGR = 0;
    int shootGR = 0;
    int magicGR = 0;
    int hPGR = 0;
    int sPGR = 0;
    int dEFGR = 0;
    int aGIGR = 0;
    int dEXGR = 0;
    int costGR = 0;
    int direct = 0;
    int shoot = 0;
    int magic = 0;
    int hp = 0;
    int sp = 0;
    int defence = 0;
    int agility = 0;
    int dexterity = 0;
    int cost = 0;
    float att1Factor = 1.0f;
    float att2Factor = 1.0f;
    float att3Factor = 1.0f;
    int initSkill = 0;
    int initWeapon = 0;

    // Marked by the hero catalogue on kinds the player has never owned; never read from the packet
    // nor stored.
    bool notOwned = false;

private:
    int scaledStat(int base, int statistic, int level) const;
};
