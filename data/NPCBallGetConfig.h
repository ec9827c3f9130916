#pragma once

#include "data/GameConfig.h"
#include "data/RowReader.h"

class CustomerRandom;

// Band of the balls credited to an enemy in a round, by its agility.
class NPCBallGetConfig : public GameConfig {
public:
    static NPCBallGetConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<NPCBallGetConfig>& reader();

    // base + a spread drawn from the battle's generator, from the band whose threshold is the
    // smallest one at least x (the largest threshold when none reaches x); 0 without bands.
    static int getBall(int x, CustomerRandom& random);

    int agi = 0;
    int ball = 0;
    int randNum = 0;
};

// Band of the combos credited to an enemy in a round, by its SP and dexterity; the same rule.
class NPCComboGetConfig : public GameConfig {
public:
    static NPCComboGetConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<NPCComboGetConfig>& reader();

    static int getCombo(int x, CustomerRandom& random);

    int spdex = 0;
    int combo = 0;
    int randNum = 0;
};
