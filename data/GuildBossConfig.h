#pragma once

#include <string>

#include "data/GameConfig.h"
#include "data/RowReader.h"

// A guild boss: its stats, skills and the resource id of its pictures and animation.
class GuildBossConfig : public GameConfig {
public:
    static GuildBossConfig* generateByAmf(const orn::OrnASObject* amf);
    static const RowReader<GuildBossConfig>& reader();

    // True when the attack kinds of the mask and the boss's immunity mask share a bit.
    bool canBeDamage(int kindMask) const;

    std::string getName() const;
    std::string getImage() const;
    std::string getNameImage() const;
    std::string getGrayHeadImage() const;
    std::string getHeadImage() const;
    std::string getAni() const;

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
    int atk = 0;
    int maxHp = 0;
    int maxSp = 0;
    int defense = 0;
    int agility = 0;
    int dexterity = 0;
    int sk1 = 0;
    int sk2 = 0;
    int sk3 = 0;
    int skr1 = 0;
    int skr2 = 0;
    int skr3 = 0;
    int level = 0;
    int soliderId = 0;
    float enermyAttackFactor = 0.0f;
    float heroAttackFactor = 0.0f;
    int resourceId = 0;
    float roundFactor = 0.0f;
    int attackImmunity = 0;
};
