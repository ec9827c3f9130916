/*
 * Computes a hero's stats for a level from its growth row. Each stat getter multiplies a base
 * value of the row by a growth value read off a curve and truncates the result to an int. Attack,
 * defence, agility, dexterity, HP and SP go through getNewValueForGrow, which may swap level and
 * curve first; cost and stamina ask GrowthSimConfig directly, so a curve jump never touches them.
 */
#include "data/PlayerHeroConfig.h"

#include <cmath>

#include "data/GrowthSimConfig.h"
#include "data/HeroConfig.h"
#include "data/Numbers.h"
#include "data/SystemConfig.h"

PlayerHeroConfig* PlayerHeroConfig::generateByAmf(const orn::OrnASObject* amf) {
    PlayerHeroConfig* row = generateRow<PlayerHeroConfig>(amf);
    // Tests for the key, not the value: a row that sends 0 keeps 0, which a check of the field
    // could not tell from its default.
    if (row && !amf->valueForKey("initSkill")) row->initSkill = kDefaultInitSkill;
    return row;
}

const RowReader<PlayerHeroConfig>& PlayerHeroConfig::reader() {
    using F = Fields<PlayerHeroConfig>;
    using R = PlayerHeroConfig;
    // Built on the first call and shared by all rows, so the key order learned from one row speeds
    // up the next.
    static const RowReader<PlayerHeroConfig> instance{
        F::integer("hcid", &R::hcid),
        F::integer("select", &R::select),
        F::integer("hpRecover", &R::hpRecover),
        F::integer("maxLv", &R::maxLv),
        F::real("adjustFactor", &R::adjustFactor),
        F::integer("directGR", &R::directGR),
        F::integer("shootGR", &R::shootGR),
        F::integer("magicGR", &R::magicGR),
        F::integer("hPGR", &R::hPGR),
        F::integer("sPGR", &R::sPGR),
        F::integer("dEFGR", &R::dEFGR),
        F::integer("aGIGR", &R::aGIGR),
        F::integer("dEXGR", &R::dEXGR),
        F::integer("costGR", &R::costGR),
        F::integer("direct", &R::direct),
        F::integer("shoot", &R::shoot),
        F::integer("magic", &R::magic),
        F::integer("hp", &R::hp),
        F::integer("sp", &R::sp),
        F::integer("defence", &R::defence),
        F::integer("agility", &R::agility),
        F::integer("dexterity", &R::dexterity),
        F::integer("cost", &R::cost),
        F::real("att3Factor", &R::att3Factor),
        F::real("att2Factor", &R::att2Factor),
        F::real("att1Factor", &R::att1Factor),
        F::integer("gid", &R::id),
        F::integer("stamina", &R::stamina),
        F::integer("staminaGR", &R::staminaGR),
        F::integer("initWeapon", &R::initWeapon),
        F::integer("initSkill", &R::initSkill),
    };
    return instance;
}

HeroConfig* PlayerHeroConfig::getConfig() const {
    return configRow<HeroConfig>("HeroConfig", hcid);
}

float PlayerHeroConfig::getNewValueForGrow(int statistic, int level) const {
    if (statistic > 8) statistic = 1;
    // The order is the statistic numbering that the getters below pass as literals (1 directGR to
    // 8 dEXGR); moving an entry gives a stat another's curve.
    const int curves[8] = {directGR, shootGR, magicGR, hPGR, sPGR, dEFGR, aGIGR, dEXGR};
    // Below 1 is outside the list too: read the first curve rather than past the array.
    int curve = curves[(statistic >= 1 ? statistic : 1) - 1];
    if (SystemConfig::current()->needChangeHeroAttribte == 1) {
        if (GrowthSimHeroConfig* jump = GrowthSimHeroConfig::getGrowSimConfig(id, level, statistic)) {
            // Levels past the jump keep counting from targetLevel: level 60 with jumpLevel 50 and
            // targetLevel 30 reads the new curve at 40.
            level = level + jump->targetLevel - jump->jumpLevel;
            curve = jump->targetGrowthSim;
        }
    }
    return GrowthSimConfig::getValue(level, curve);
}

int PlayerHeroConfig::scaledStat(int base, int statistic, int level) const {
    // Truncated once, at the end: 101 x 1.5 x 1.25 = 189.375 gives 189, while cutting after the
    // growth step would give 188.
    return truncateToInt(static_cast<float>(base) * getNewValueForGrow(statistic, level) * adjustFactor);
}

int PlayerHeroConfig::getAttack1(int level) const {
    return scaledStat(direct, 1, level);
}

int PlayerHeroConfig::getAttack2(int level) const {
    return scaledStat(shoot, 2, level);
}

int PlayerHeroConfig::getAttack3(int level) const {
    return scaledStat(magic, 3, level);
}

int PlayerHeroConfig::getDefence(int level) const {
    return scaledStat(defence, 6, level);
}

int PlayerHeroConfig::getAgility(int level) const {
    // Agility and dexterity leave adjustFactor out, unlike attack, defence and HP.
    return truncateToInt(static_cast<float>(agility) * getNewValueForGrow(7, level));
}

int PlayerHeroConfig::getDexterity(int level) const {
    return truncateToInt(static_cast<float>(dexterity) * getNewValueForGrow(8, level));
}

int PlayerHeroConfig::getMaxHp(int level) const {
    const float factor = SystemConfig::current()->playerHpGrowFactor;
    // A factor of 0 or less falls back to 100, which also keeps the division below from dividing
    // by zero.
    const float d = factor > 0.0f ? factor : 100.0f;
    const float a = static_cast<float>(level) / d + 1.0f;
    // A second bonus that starts from 1 at level 50, so HP does not leap there. With d = 100,
    // level 70 gives a = 1.7 and b = 1.2, together 2.04.
    const float b = level > 50 ? static_cast<float>(level - 50) / 100.0f + 1.0f : 1.0f;
    return truncateToInt(static_cast<float>(hp) * getNewValueForGrow(4, level) * a * b * adjustFactor);
}

int PlayerHeroConfig::getMaxSp(int level) const {
    const float factor = SystemConfig::current()->playerSpGrowFactor;
    const float p = factor > 0.0f ? factor : 0.425f;
    // Growth is raised to a power here, so an exponent below 1 flattens the curve: growth 16 with
    // p = 0.5 multiplies sp by 4.
    return truncateToInt(static_cast<double>(sp) *
                         std::pow(static_cast<double>(getNewValueForGrow(5, level)), static_cast<double>(p)));
}

int PlayerHeroConfig::getCost(int level) const {
    return truncateToInt(static_cast<float>(cost) * GrowthSimConfig::getValue(level, costGR));
}

int PlayerHeroConfig::getStamina(int level) const {
    return truncateToInt(static_cast<float>(stamina) * GrowthSimConfig::getValue(level, staminaGR));
}
