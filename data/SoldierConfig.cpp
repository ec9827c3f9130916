/*
 * Loads soldier kinds and computes their stats for a given level, along with their texts and
 * resource paths. Attack, defence, hp and sp start from one growth value per level, while agility
 * and dexterity follow a hero curve. The base stats in the row are never changed; a stat is worked
 * out afresh on each call. Sounds and animations are chosen from the row id.
 */
#include "data/SoldierConfig.h"

#include <algorithm>
#include <cmath>

#include "data/GrowthSimConfig.h"
#include "data/Numbers.h"
#include "data/SystemConfig.h"
#include "data/TextFormat.h"
#include "util/I18nManager.h"

namespace {

// The hero curve the soldiers' agility and dexterity follow.
constexpr int kSoldierHeroCurve = 8;

float enemyGrowth(int level) {
    return GrowthSimConfig::getSkillValue(level);
}

// Adds one percent per level: level 50 gives 1.5.
float levelFactor(int level) {
    return 1.0f + static_cast<float>(level) / 100.0f;
}

}  // namespace

SoldierConfig* SoldierConfig::generateByAmf(const orn::OrnASObject* amf) {
    return generateRow<SoldierConfig>(amf);
}

const RowReader<SoldierConfig>& SoldierConfig::reader() {
    using F = Fields<SoldierConfig>;
    static const RowReader<SoldierConfig> instance{
        F::integer("cType", &SoldierConfig::cType),
        F::integer("attr", &SoldierConfig::attr),
        F::integer("flyer", &SoldierConfig::flyer),
        F::integer("atkType", &SoldierConfig::atkType),
        F::integer("attFrame1", &SoldierConfig::attFrame1),
        F::integer("attFrame2", &SoldierConfig::attFrame2),
        F::integer("attFrame3", &SoldierConfig::attFrame3),
        F::integer("attEvent1", &SoldierConfig::attEvent1),
        F::integer("attEvent2", &SoldierConfig::attEvent2),
        F::integer("attEvent3", &SoldierConfig::attEvent3),
        F::integer("gid", &SoldierConfig::id),
        F::integer("atk", &SoldierConfig::atk),
        F::integer("hp", &SoldierConfig::hp),
        F::integer("sp", &SoldierConfig::sp),
        F::integer("defense", &SoldierConfig::defense),
        F::integer("agility", &SoldierConfig::agility),
        F::integer("dexterity", &SoldierConfig::dexterity),
        F::integer("charaType", &SoldierConfig::charaType),
    };
    return instance;
}

int SoldierConfig::getAttack1(int level) const {
    // Character type 3 gets the level factor on top of the growth; at level 50 its attack is 1.5
    // times that of another type with the same atk.
    const float f = charaType == 3 ? levelFactor(level) : 1.0f;
    return truncateToInt(static_cast<float>(atk) * enemyGrowth(level) * f);
}

int SoldierConfig::getDefence(int level) const {
    return truncateToInt(static_cast<float>(defense) * enemyGrowth(level));
}

int SoldierConfig::getAgility(int level) const {
    return truncateToInt(static_cast<float>(agility) * GrowthSimConfig::getValue(level, kSoldierHeroCurve));
}

int SoldierConfig::getDexterity(int level) const {
    return truncateToInt(static_cast<float>(dexterity) * GrowthSimConfig::getValue(level, kSoldierHeroCurve));
}

// Hp takes the level factor for every character type, unlike attack.
int SoldierConfig::getMaxHp(int level) const {
    return truncateToInt(static_cast<float>(hp) * enemyGrowth(level) * levelFactor(level));
}

int SoldierConfig::getMaxSp(int level) const {
    const float factor = SystemConfig::current()->skillSpGrowFactor;
    // skillSpGrowFactor defaults to 0, which would make the power 1 and stop sp from growing, so
    // 0.45 stands in for it. With a factor of 0.5, growth 4 and sp 100, the result is 100 x 2 =
    // 200.
    const float p = factor > 0.0f ? factor : 0.45f;
    return truncateToInt(static_cast<double>(sp) *
                         std::pow(static_cast<double>(enemyGrowth(level)), static_cast<double>(p)));
}

std::string SoldierConfig::getName() const {
    return getLocalizedString(formatText("soldierConfig:name:%d", id), std::string());
}

std::string SoldierConfig::getDescription() const {
    return getLocalizedString(formatText("soldierConfig:description:%d", id), std::string());
}

std::string SoldierConfig::getImage() const {
    return std::string();
}

std::string SoldierConfig::getAni() const {
    // Ids from 2011 on reuse the animations 2001 to 2010 by their last digit: 2011 shows 2002 and
    // 2020 shows 2001.
    const int shown = id < 2011 ? id : id % 10 + 2001;
    return formatText("var/animation/soldier/ani/%d", shown);
}

std::string SoldierConfig::getAttackSound() const {
    return formatText("%d_1.mp3", 1001);
}

std::string SoldierConfig::getBeAttackSound() const {
    static const int kSounds[52] = {1, 2, 4, 1, 3, 3, 1, 3, 3, 1, 3, 4, 4, 5, 5, 2, 5, 1,
                                    3, 3, 1, 3, 5, 3, 3, 5, 3, 3, 5, 3, 3, 5, 3, 3, 5, 5,
                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 3, 2, 1, 3, 1, 3};
    // Id 2001 maps to entry 0. The clamp keeps the index inside the 52 entries, so 2000 also takes
    // the first and 2053 the last. The table holds single digits, which the fixed 0 in the file
    // name relies on.
    const int k = std::clamp(id % 2000 - 1, 0, 51);
    return formatText("mobhit0%d.mp3", kSounds[k]);
}
