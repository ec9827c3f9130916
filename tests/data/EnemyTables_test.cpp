/*
 * Checks how enemy tables turn a level, a floor or an opponent's statistic into numbers. Soldier
 * stats multiply a base value by factors from the growth row of the level, so both tables must be
 * loaded together. The band tables pick a row by threshold and add a random spread, which the
 * tests predict with a second generator started from the same seed. The file name checks need only
 * an object with its id set, or a single loaded row.
 */
#include <gtest/gtest.h>

#include <climits>

#include "data/GuildBossConfig.h"
#include "data/NPCBallGetConfig.h"
#include "data/OnlinePKAlgoConfig.h"
#include "data/SoldierConfig.h"
#include "tests/data/ModelFixture.h"
#include "util/CustomerRandom.h"

namespace {

// An empty fixture, since each test here loads just the tables it needs.
class EnemyTablesTest : public data_test::ModelTest {};

// Growth rows: level 40 gives S = 2.5, level 50 gives S = 2.0 and G(50, 8) = 1.5.
constexpr const char* kGrowth = R"(
    "GrowthSimConfig": [
        {"gid": 40, "values": [1, 1, 1, 1, 1, 1, 1, 1.25], "skillValues": [2.5]},
        {"gid": 50, "values": [1, 1, 1, 1, 1, 1, 1, 1.5], "skillValues": [2.0]}
    ])";

TEST_F(EnemyTablesTest, SoldierStatsByLevel) {
    load(std::string("{") + kGrowth + R"(,
        "SoldierConfig": [
            {"gid": 2001, "atk": 100, "hp": 200, "sp": 50, "defense": 30, "agility": 15, "dexterity": 9,
             "charaType": 3},
            {"gid": 2002, "atk": 100, "hp": 200, "sp": 50, "charaType": 1},
            {"gid": 2003, "atk": 70, "charaType": 3},
            {"gid": 2004, "atk": 2000000000, "hp": 2000000000, "charaType": 3}
        ]})");
    const auto* growing = configRow<SoldierConfig>("SoldierConfig", 2001);
    const auto* plain = configRow<SoldierConfig>("SoldierConfig", 2002);
    const auto* odd = configRow<SoldierConfig>("SoldierConfig", 2003);
    const auto* huge = configRow<SoldierConfig>("SoldierConfig", 2004);
    ASSERT_TRUE(growing && plain && odd && huge);

    // With charaType 3 the attack also grows by 1 + level / 100: 100 x 2.0 x 1.5 = 300. The
    // soldier with charaType 1 lacks that factor and stays at 100 x 2.0 = 200.
    EXPECT_EQ(growing->getAttack1(50), 300);  // an integer L / 100 would give 200
    EXPECT_EQ(plain->getAttack1(50), 200);
    EXPECT_EQ(odd->getAttack1(40), 245);  // 175 x 1.4000001f; double arithmetic gives 244
    EXPECT_EQ(growing->getDefence(50), 60);
    // Agility and dexterity use G instead of S: 15 x 1.5 = 22.5 here, and 9 x 1.25 = 11.25 at
    // level 40 below.
    EXPECT_EQ(growing->getAgility(50), 22);  // 22.5 truncated
    EXPECT_EQ(growing->getDexterity(40), 11);
    // 200 x 2.0 x 1.5 = 600, and the next line gives the same for charaType 1, so that field does
    // not affect hit points.
    EXPECT_EQ(growing->getMaxHp(50), 600);
    EXPECT_EQ(plain->getMaxHp(50), 600);
    EXPECT_EQ(growing->getMaxSp(50), 68);  // 50 x 2 ^ 0.45
    // Without a growth row every stat is 0.
    EXPECT_EQ(growing->getAttack1(7), 0);
    EXPECT_EQ(growing->getMaxSp(7), 0);
    // Out of range results saturate instead of being undefined.
    EXPECT_EQ(huge->getAttack1(50), INT_MAX);
    EXPECT_EQ(huge->getMaxHp(50), INT_MAX);
}

// The SP exponent comes from the system parameters when they are loaded and is 0.45 otherwise, as
// in the test above. With 0.5 the result is 70.7, truncated to 70.
TEST_F(EnemyTablesTest, SoldierSpGrowthFactorFromTheParameters) {
    load(std::string("{") + kGrowth + R"(,
        "SystemConfig": [{"gid": 1, "skillSpGrowFactor": 0.5}],
        "SoldierConfig": [{"gid": 2001, "sp": 50}]})");
    EXPECT_EQ(configRow<SoldierConfig>("SoldierConfig", 2001)->getMaxSp(50), 70);  // 50 x sqrt(2)
}

TEST(SoldierConfigFiles, AnimationsAndSounds) {
    struct Case {
        int id;
        const char *ani, *hitSound;
    };
    // Several ids share one animation, so the path cannot be built from the id alone: 2011 uses
    // 2002. The sound is chosen separately, as 2011 and 2052 share a sound but not an animation.
    const Case cases[] = {
        {2005, "var/animation/soldier/ani/2005", "mobhit03.mp3"},
        {2011, "var/animation/soldier/ani/2002", "mobhit03.mp3"},
        {2023, "var/animation/soldier/ani/2004", "mobhit05.mp3"},
        {2001, "var/animation/soldier/ani/2001", "mobhit01.mp3"},
        {2000, "var/animation/soldier/ani/2000", "mobhit01.mp3"},  // clamped to the first entry
        {2048, "var/animation/soldier/ani/2009", "mobhit02.mp3"},
        {2052, "var/animation/soldier/ani/2003", "mobhit03.mp3"},
        {2099, "var/animation/soldier/ani/2010", "mobhit03.mp3"},  // clamped to the last entry
    };
    for (const Case& c : cases) {
        SoldierConfig soldier;
        soldier.id = c.id;
        EXPECT_EQ(soldier.getAni(), c.ani) << c.id;
        EXPECT_EQ(soldier.getBeAttackSound(), c.hitSound) << c.id;
        EXPECT_EQ(soldier.getAttackSound(), "1001_1.mp3") << c.id;
        EXPECT_EQ(soldier.getImage(), "") << c.id;
        EXPECT_EQ(soldier.getName(), "") << c.id;
    }
}

TEST_F(EnemyTablesTest, GuildBossRowAndFiles) {
    load(R"({"GuildBossConfig": [{"gid": 3, "maxHp": 90000, "resourceId": 7, "attackImmunity": 5,
                                  "enermyAttackFactor": 1.25, "roundFactor": "0.5", "soliderId": 2001}]})");
    const auto* boss = configRow<GuildBossConfig>("GuildBossConfig", 3);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->maxHp, 90000);
    EXPECT_EQ(boss->enermyAttackFactor, 1.25f);
    EXPECT_EQ(boss->roundFactor, 0.5f);
    // The row has no such key, so the factor is 0 and not 1.
    EXPECT_EQ(boss->heroAttackFactor, 0.0f);
    EXPECT_EQ(boss->soliderId, 2001);
    // The results follow a bit test: attackImmunity 5 is binary 101, and damage is possible where
    // the argument shares a bit with it. 1 and 6 do; 2 and 0 do not.
    EXPECT_TRUE(boss->canBeDamage(1));
    EXPECT_TRUE(boss->canBeDamage(6));
    EXPECT_FALSE(boss->canBeDamage(2));
    EXPECT_FALSE(boss->canBeDamage(0));
    EXPECT_EQ(boss->getName(), "");
    // The files are named after resourceId 7 and not after the row's gid 3.
    EXPECT_EQ(boss->getImage(), "var/soldier/image/7.png");
    EXPECT_EQ(boss->getNameImage(), "var/guildBoss/head/7_name.png");
    EXPECT_EQ(boss->getGrayHeadImage(), "var/guildBoss/head/gray/7.png");
    EXPECT_EQ(boss->getHeadImage(), "var/guildBoss/head/7.png");
    EXPECT_EQ(boss->getAni(), "var/animation/guildBoss/ani/7");
}

class BandTest : public data_test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        load(R"({
            "NPCBallGetConfig": [{"gid": 1, "agi": 100, "ball": 3, "randNum": 1},
                                 {"gid": 2, "agi": 200, "ball": 5, "randNum": 2}],
            "NPCComboGetConfig": [{"gid": 1, "spdex": 50, "combo": 2, "randNum": 0},
                                  {"gid": 2, "spdex": 50, "combo": 9, "randNum": 0},
                                  {"gid": 3, "spdex": 80, "combo": 4, "randNum": 3}]
        })");
    }
};

// The chosen band gives base - spread + 1 + a draw below 2 x spread. For x = 150 that is 5 - 2 + 1
// + (0 to 3), so 4 to 7; the range is not centred on the base.
TEST_F(BandTest, BallsFromTheSmallestBandThatReaches) {
    struct Case {
        int x, base, spread;
    };
    // Below every threshold, at one, between two, and beyond the last (the largest band).
    const Case cases[] = {{50, 3, 1}, {100, 3, 1}, {150, 5, 2}, {200, 5, 2}, {500, 5, 2}};
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed < 200; seed += 7) {
            CustomerRandom random;
            CustomerRandom twin;
            // Equal seeds make twin produce the draw that getBall() is about to use.
            random.seed = twin.seed = seed;
            const int balls = NPCBallGetConfig::getBall(c.x, random);
            EXPECT_EQ(balls, c.base + twin.rand_int(2 * c.spread) + 1 - c.spread) << c.x << " seed " << seed;
            // Equal states afterwards show that getBall() drew exactly as much as twin did, which
            // matters when later draws must stay reproducible.
            EXPECT_EQ(random.seed, twin.seed);
            EXPECT_GE(balls, c.base - c.spread + 1);
            EXPECT_LE(balls, c.base + c.spread);
        }
    }
}

TEST_F(BandTest, CombosWithoutSpreadDrawNothing) {
    CustomerRandom random;
    random.seed = 99;
    // Of two equal thresholds the first row stays.
    EXPECT_EQ(NPCComboGetConfig::getCombo(10, random), 3);
    EXPECT_EQ(random.seed, 99u);

    CustomerRandom twin;
    twin.seed = 99;
    // 60 is past both rows at 50, so the row at 80 is used: base 4 and spread 3 give 2 to 7.
    EXPECT_EQ(NPCComboGetConfig::getCombo(60, random), 4 + twin.rand_int(6) + 1 - 3);
}

TEST_F(BandTest, NoBandsGiveZeroAndDrawNothing) {
    // Loading replaces the tables from SetUp(), so this covers an empty combo section and a
    // missing ball section at once.
    load(R"({"NPCComboGetConfig": []})");
    CustomerRandom random;
    random.seed = 5;
    EXPECT_EQ(NPCBallGetConfig::getBall(100, random), 0);
    EXPECT_EQ(NPCComboGetConfig::getCombo(100, random), 0);
    EXPECT_EQ(random.seed, 5u);
}

// A floor belongs to a row from floorLow up to but not including floorHigh. Floor 10 therefore
// takes 0.8 from the second row, although the first one ends at 10, and floor 20 falls in no row
// and gets the neutral 1.0.
TEST_F(EnemyTablesTest, TowerFloorAdjustment) {
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(10), 1.0f);  // no section
    load(R"({"OnlinePKAlgoConfig": [
        {"gid": 1, "floorLow": 1, "floorHigh": 10, "floorAdjustment": 0.9},
        {"gid": 2, "floorLow": 10, "floorHigh": 20, "floorAdjustment": 0.8},
        {"gid": 3, "floorLow": 30, "floorHigh": 40}
    ]})");
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(1), 0.9f);
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(9), 0.9f);
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(10), 0.8f);
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(20), 1.0f);
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(0), 1.0f);
    EXPECT_EQ(OnlinePKAlgoConfig::getCurFloorAdj(35), 1.0f);  // a row without its key keeps 1.0
}

TEST_F(EnemyTablesTest, TowerFloorNames) {
    load(R"({"OnlinePkNameConfig": [{"gid": 4, "startFloor": 1, "endFloor": 9}]})");
    const auto* name = configRow<OnlinePkNameConfig>("OnlinePkNameConfig", 4);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->startFloor, 1);
    EXPECT_EQ(name->endFloor, 9);
    EXPECT_EQ(name->getName(), "");
}

}  // namespace
