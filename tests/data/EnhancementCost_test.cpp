/*
 * Checks the price of enhancing a card for both kinds, including rounding, inputs that cost
 * nothing and results too large for int. The parameters come from a SystemConfig built on the
 * spot, so no tables are loaded; changes to it carry over to the later checks of the same test.
 */
#include "data/EnhancementCost.h"

#include <gtest/gtest.h>

#include <climits>

#include "data/SystemConfig.h"

namespace {

TEST(EnhancementCost, EquipmentFollowsTheGoldCurveRoundedToTens) {
    SystemConfig config;  // the built-in curve: 8, 100, 1.1
    struct Case {
        int level;
        int materials;
        int cost;
    };
    // The figures fit exp(level / 8) x 100 / 1.1 x materials: level 10 gives 3.49 x 90.9 = 317.3.
    // Level 0 still has a price, whereas no materials or a negative level cost 0.
    const Case cases[] = {
        {10, 1, 320},  // 317.3 rounds up
        {10, 3, 950},  // 951.9 truncates to 951, then down
        {1, 1, 100},   // 103.0
        {7, 2, 440},   // 436.4
        {0, 1, 90},    // 90.9
        {10, 0, 0},   {-1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enhancementCost(EnhancementKind::Equipment, c.level, c.materials, &config), c.cost)
            << "level " << c.level << " x " << c.materials;

    config.equipConsumedCoin2 = 1000.0f;
    EXPECT_EQ(enhancementCost(EnhancementKind::Equipment, 10, 1, &config), 3170);
    // This parameter divides the level in the exponent, so lowering it makes the price soar.
    config.equipConsumedCoin1 = 0.5f;
    // Far past the int range: saturated, never wrapped.
    EXPECT_EQ(enhancementCost(EnhancementKind::Equipment, 200, 5, &config), INT_MAX);
}

TEST(EnhancementCost, SkillIsLevelTimesCoinTimesMaterials) {
    SystemConfig config;
    config.skillConsumedCoin = 50;
    EXPECT_EQ(enhancementCost(EnhancementKind::Skill, 7, 2, &config), 700);
    EXPECT_EQ(enhancementCost(EnhancementKind::Skill, 1, 5, &config), 250);
    EXPECT_EQ(enhancementCost(EnhancementKind::Skill, 7, 0, &config), 0);
    config.skillConsumedCoin = INT_MAX;
    EXPECT_EQ(enhancementCost(EnhancementKind::Skill, 3, 5, &config), INT_MAX);
}

}  // namespace
