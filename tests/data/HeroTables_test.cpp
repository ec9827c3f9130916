/*
 * Checks how hero rows turn a level into attack, defence, HP, SP and other stats, using growth
 * curves, level jumps and multipliers from the loaded tables. The stat tests read a
 * PlayerHeroConfig row straight from JSON and load the growth tables it needs, so the load must
 * come before the stat call. A GR field of the row names the curve, the level selects the growth
 * row, and the base value is scaled by what is found there. Results are truncated to integers, so
 * some expected numbers depend on where float or double is used.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/GrowthSimConfig.h"
#include "data/HeroConfig.h"
#include "data/HeroLevelBufferConfig.h"
#include "data/PlayerHeroConfig.h"
#include "data/PlayerHeroExpSheetConfig.h"
#include "tests/data/ModelFixture.h"

using data_test::amf;

namespace {

class HeroTablesTest : public data_test::ModelTest {
protected:
    // Growth rows whose every hero curve reads `value` at the levels given.
    static std::string flatGrowth(float value, std::initializer_list<int> levels) {
        std::string rows;
        // std::to_string prints six decimals, so 1.71f is written as 1.710000 and reads back as
        // the same float.
        const std::string v = std::to_string(value);
        for (int level : levels) {
            if (!rows.empty()) rows += ",";
            rows += "{\"gid\": " + std::to_string(level) + ", \"values\": [" + v + "," + v + "," + v + "," +
                    v + "," + v + "," + v + "," + v + "," + v + "," + v + "," + v + "]}";
        }
        return "\"GrowthSimConfig\": [" + rows + "]";
    }

    // Growth rows 1..99 where curve c at level L reads L * 100 + c: a value names where it came from.
    static std::string tracingGrowth() {
        std::string rows;
        for (int level = 1; level <= 99; ++level) {
            if (!rows.empty()) rows += ",";
            rows += "{\"gid\": " + std::to_string(level) + ", \"values\": [";
            // Level 30 on curve 3 gives 3003. Curve numbers start at 1 and stop at 10, so they
            // never run into the digits of the level.
            for (int c = 1; c <= 10; ++c) rows += (c > 1 ? "," : "") + std::to_string(level * 100 + c);
            rows += "]}";
        }
        return "\"GrowthSimConfig\": [" + rows + "]";
    }

    // The row is read directly and does not enter the registry. EXPECT is used because a failing
    // ASSERT returns without a value, which does not compile here; a null row is still handed to
    // the caller.
    static PlayerHeroConfig* hero(const std::string& json) {
        PlayerHeroConfig* row = PlayerHeroConfig::generateByAmf(amf(json));
        EXPECT_NE(row, nullptr);
        return row;
    }
};

TEST_F(HeroTablesTest, InitSkillDefaultsTo2007OnlyWhenAbsent) {
    EXPECT_EQ(hero(R"({"gid": 1})")->initSkill, 2007);
    // A given 0 is kept, so 2007 replaces a missing member and not a zero. The reader supplies it,
    // since a row made by the constructor has 0.
    EXPECT_EQ(hero(R"({"gid": 1, "initSkill": 0})")->initSkill, 0);
    EXPECT_EQ(hero(R"({"gid": 1, "initSkill": 2010})")->initSkill, 2010);
    EXPECT_EQ(PlayerHeroConfig().initSkill, 0);
    EXPECT_EQ(PlayerHeroConfig::generateByAmf(amf("null")), nullptr);
}

TEST_F(HeroTablesTest, ReaderFillsEveryField) {
    PlayerHeroConfig* row = hero(R"({"gid": 1001, "hcid": 1011, "select": 1, "hpRecover": 5, "maxLv": 60,
        "adjustFactor": 1.25, "directGR": 1, "shootGR": 2, "magicGR": 3, "hPGR": 4, "sPGR": 5, "dEFGR": 6,
        "aGIGR": 7, "dEXGR": 8, "costGR": 9, "direct": 11, "shoot": 12, "magic": 13, "hp": 14, "sp": 15,
        "defence": 16, "agility": 17, "dexterity": 18, "cost": 19, "att1Factor": 0.5, "att2Factor": "0.25",
        "att3Factor": 2, "stamina": 20, "staminaGR": 10, "initWeapon": 11001})");
    // This array and the one below run in parallel, so a new field needs its value at the same
    // position in both.
    const int ints[] = {
        row->id,        row->hcid,  row->select,  row->hpRecover, row->maxLv,     row->directGR, row->shootGR,
        row->magicGR,   row->hPGR,  row->sPGR,    row->dEFGR,     row->aGIGR,     row->dEXGR,    row->costGR,
        row->direct,    row->shoot, row->magic,   row->hp,        row->sp,        row->defence,  row->agility,
        row->dexterity, row->cost,  row->stamina, row->staminaGR, row->initWeapon};
    const int expected[] = {1001, 1011, 1,  5,  60, 1,  2,  3,  4,  5,  6,  7,  8,
                            9,    11,   12, 13, 14, 15, 16, 17, 18, 19, 20, 10, 11001};
    for (std::size_t i = 0; i < sizeof(ints) / sizeof(ints[0]); ++i) EXPECT_EQ(ints[i], expected[i]) << i;
    EXPECT_EQ(row->adjustFactor, 1.25f);
    EXPECT_EQ(row->att1Factor, 0.5f);
    EXPECT_EQ(row->att2Factor, 0.25f);
    EXPECT_EQ(row->att3Factor, 2.0f);
    EXPECT_FALSE(row->notOwned);
    // An absent attack factor reads as 1, unlike adjustFactor, whose absence makes several stats 0
    // in the next test.
    EXPECT_EQ(hero(R"({"gid": 2})")->att2Factor, 1.0f);
}

TEST_F(HeroTablesTest, WithoutAdjustFactorOnlyAttacksDefenceAndHpAreZero) {
    load("{" + flatGrowth(2.0f, {10}) + "}");
    PlayerHeroConfig* row =
        hero(R"({"gid": 1, "direct": 10, "shoot": 10, "magic": 10, "defence": 10, "hp": 10,
        "agility": 10, "dexterity": 10, "sp": 10, "cost": 10, "stamina": 10,
        "directGR": 1, "shootGR": 1, "magicGR": 1, "hPGR": 1, "sPGR": 1, "dEFGR": 1, "aGIGR": 1, "dEXGR": 1,
        "costGR": 1, "staminaGR": 1})");
    // The row has no adjustFactor, which counts as 0 in these five products. Agility, dexterity,
    // cost and stamina do not use it and give 10 x 2 = 20.
    EXPECT_EQ(row->getAttack1(10), 0);
    EXPECT_EQ(row->getAttack2(10), 0);
    EXPECT_EQ(row->getAttack3(10), 0);
    EXPECT_EQ(row->getDefence(10), 0);
    EXPECT_EQ(row->getMaxHp(10), 0);
    EXPECT_EQ(row->getAgility(10), 20);
    EXPECT_EQ(row->getDexterity(10), 20);
    EXPECT_EQ(row->getMaxSp(10), 13);  // 10 x 2^0.425
    EXPECT_EQ(row->getCost(10), 20);
    EXPECT_EQ(row->getStamina(10), 20);
}

TEST_F(HeroTablesTest, StatisticIndexPicksTheCurve) {
    load("{" + tracingGrowth() + "}");
    PlayerHeroConfig* row = hero(R"({"gid": 1, "directGR": 1, "shootGR": 2, "magicGR": 3, "hPGR": 4,
        "sPGR": 5, "dEFGR": 6, "aGIGR": 7, "dEXGR": 8})");
    // Statistic s reads the s-th of these GR fields, which is set to s, so at level 5 it lands on
    // curve s and gives 500 + s.
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(row->getNewValueForGrow(s, 5), 500.0f + s) << s;
    // Indexes outside 1 to 8 fall back to directGR, which names curve 1 here, hence 501.
    EXPECT_EQ(row->getNewValueForGrow(9, 5), 501.0f);
    EXPECT_EQ(row->getNewValueForGrow(0, 5), 501.0f);
    EXPECT_EQ(row->getNewValueForGrow(-3, 5), 501.0f);
}

TEST_F(HeroTablesTest, MissingGrowthReadsZero) {
    load(R"({"GrowthSimConfig": [{"gid": 1, "values": [1.5, 2.5]}, {"gid": 2}]})");
    EXPECT_EQ(GrowthSimConfig::getValue(1, 1), 1.5f);
    EXPECT_EQ(GrowthSimConfig::getValue(1, 2), 2.5f);
    // Curve numbers start at 1, so 0 is out of range just as 3 is for a list of two.
    EXPECT_EQ(GrowthSimConfig::getValue(1, 0), 0.0f);
    EXPECT_EQ(GrowthSimConfig::getValue(1, 3), 0.0f);
    EXPECT_EQ(GrowthSimConfig::getValue(2, 1), 0.0f);  // a row without lists
    EXPECT_EQ(GrowthSimConfig::getValue(3, 1), 0.0f);  // no row
    EXPECT_EQ(GrowthSimConfig::getEquipValue(1, 1), 0.0f);
    EXPECT_EQ(GrowthSimConfig::getSkillValue(1), 0.0f);
}

TEST_F(HeroTablesTest, GrowthListsReadTheirElements) {
    load(
        R"({"GrowthSimConfig": [{"gid": 4, "values": [1], "skillValues": ["1.75", 9], "equipValues": [0.5, 2.3]}]})");
    // The skill value is the first element of its list, given here as text; the 9 is not used. The
    // equipment value takes a curve number, so 2 picks 2.3.
    EXPECT_EQ(GrowthSimConfig::getSkillValue(4), 1.75f);
    EXPECT_EQ(GrowthSimConfig::getEquipValue(4, 2), 2.3f);
}

// Single-precision results where double arithmetic truncates to another integer.
TEST_F(HeroTablesTest, StatsAreComputedInSinglePrecision) {
    struct Case {
        const char* what;
        float curve;
        const char* hero;
        int level;
        int (PlayerHeroConfig::*stat)(int) const;
        int expected;
    };
    // 1.4f is slightly under 1.4, so 90 x 1.4f is about 125.999998 in double and would give 125,
    // but the float product rounds to 126. With 90 x 1.3f the nearest float stays just under 117
    // and gives 116. For HP, level 50 gives 100 x 1.5 = 150, but level 51 gives 152 rather than
    // 151, so past 50 the level factor exceeds 1 + level / 100.
    const Case cases[] = {
        {"attack 60 x 1.5 x 1.4", 1.5f, R"({"direct": 60, "directGR": 1, "adjustFactor": 1.4})", 10,
         &PlayerHeroConfig::getAttack1, 126},
        {"defence 90 x 1.0 x 1.3", 1.0f, R"({"defence": 90, "dEFGR": 1, "adjustFactor": 1.3})", 10,
         &PlayerHeroConfig::getDefence, 116},
        {"hp 100 at level 80", 1.0f, R"({"hp": 100, "hPGR": 1, "adjustFactor": 1.0})", 80,
         &PlayerHeroConfig::getMaxHp, 233},
        {"hp 100 at level 50", 1.0f, R"({"hp": 100, "hPGR": 1, "adjustFactor": 1.0})", 50,
         &PlayerHeroConfig::getMaxHp, 150},
        {"hp 100 at level 51", 1.0f, R"({"hp": 100, "hPGR": 1, "adjustFactor": 1.0})", 51,
         &PlayerHeroConfig::getMaxHp, 152},
        {"hp 100 at level 99", 1.0f, R"({"hp": 100, "hPGR": 1, "adjustFactor": 1.0})", 99,
         &PlayerHeroConfig::getMaxHp, 296},
        // pow in double on the widened float 1.71f: float pow gives 515.
        {"sp 410 on 1.71", 1.71f, R"({"sp": 410, "sPGR": 1})", 10, &PlayerHeroConfig::getMaxSp, 514},
    };
    for (const Case& c : cases) {
        load("{" + flatGrowth(c.curve, {c.level}) + "}");
        PlayerHeroConfig* row = hero(c.hero);
        EXPECT_EQ((row->*c.stat)(c.level), c.expected) << c.what;
    }
}

TEST_F(HeroTablesTest, GrowthFactorsOfSystemConfig) {
    load("{" + flatGrowth(4.0f, {20}) +
         R"(, "SystemConfig": [{"gid": 1, "playerHpGrowFactor": 20.0, "playerSpGrowFactor": 0.5}]})");
    // SystemConfig supplies both factors: 20 divides the level for HP, and 0.5 is the exponent for
    // SP. With the exponent 0.425 used when the row is absent, SP would be 10 x 4^0.425, which
    // truncates to 18.
    PlayerHeroConfig* row = hero(R"({"hp": 10, "hPGR": 1, "sp": 10, "sPGR": 1, "adjustFactor": 1.0})");
    EXPECT_EQ(row->getMaxHp(20), 80);  // 10 x 4 x (20 / 20 + 1)
    EXPECT_EQ(row->getMaxSp(20), 20);  // 10 x 4^0.5
}

TEST_F(HeroTablesTest, JumpRowsMoveLevelAndCurve) {
    const std::string growth = tracingGrowth();
    // Past a jump the level becomes targetLevel plus the levels gained since jumpLevel. Level 35
    // gives 25 + (35 - 30) = 30 on curve 3, which the tracing table shows as 3003; level 50 gives
    // 60 + 0 on curve 5, so 6005. The row for 1002 has jump level 1 and would catch level 29 if
    // the hero id were not compared.
    const std::string jumps = R"("GrowthSimHeroConfig": [
        {"gid": 1, "heroConfigId": 1001, "jumpLevel": 30, "targetGrowthSim": 3, "targetLevel": 25},
        {"gid": 2, "heroConfigId": 1001, "jumpLevel": 30, "targetGrowthSim": 4, "targetLevel": 40},
        {"gid": 3, "heroConfigId": 1001, "jumpLevel": 50, "targetGrowthSim": 5, "targetLevel": 60},
        {"gid": 4, "heroConfigId": 1002, "jumpLevel": 1, "targetGrowthSim": 6, "targetLevel": 1}])";
    const char* row = R"({"gid": 1001, "directGR": 1, "hPGR": 2, "costGR": 1, "staminaGR": 1, "cost": 1,
                          "stamina": 1, "hp": 1, "adjustFactor": 1.0})";

    // Jumps apply when this switch is 1. The two reloads at the end set it to 2 and leave it out,
    // and level 35 then stays on its own row and reads 3501.
    load("{" + growth + "," + jumps + R"(, "SystemConfig": [{"gid": 1, "needChangeHeroAttribte": 1}]})");
    PlayerHeroConfig* hero1001 = hero(row);
    EXPECT_EQ(hero1001->getNewValueForGrow(1, 29), 2901.0f);  // below every jump
    EXPECT_EQ(hero1001->getNewValueForGrow(1, 35), 3003.0f);  // the first of the two rows at 30
    EXPECT_EQ(hero1001->getNewValueForGrow(1, 50), 6005.0f);  // the larger jump level wins
    // Cost and stamina never jump.
    EXPECT_EQ(hero1001->getCost(35), 3501);
    EXPECT_EQ(hero1001->getStamina(35), 3501);
    // HP reads the moved curve at the moved level, but its level factor uses the level passed in:
    // 3003 x 1.35 (the moved level would give 3003 x 1.3 = 3903).
    EXPECT_EQ(hero1001->getMaxHp(35), 4054);
    // The jump level itself counts as reached: 29 finds no row, while 30 finds the first of the
    // two that share it.
    EXPECT_EQ(GrowthSimHeroConfig::getGrowSimConfig(1001, 29, 1), nullptr);
    EXPECT_EQ(GrowthSimHeroConfig::getGrowSimConfig(1001, 30, 1)->id, 1);

    load("{" + growth + "," + jumps + R"(, "SystemConfig": [{"gid": 1, "needChangeHeroAttribte": 2}]})");
    EXPECT_EQ(hero(row)->getNewValueForGrow(1, 35), 3501.0f);
    load("{" + growth + "," + jumps + "}");
    EXPECT_EQ(hero(row)->getNewValueForGrow(1, 35), 3501.0f);
}

TEST_F(HeroTablesTest, LevelMultiplierNeverBelowOne) {
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 50, 2, 1), 1.0f);
    // A row counts when hero and type match, the level is at least needLevel and its subType
    // shares a bit with the one asked for. The largest such value wins, with 1 as the floor.
    load(R"({"HeroLevelBufferConfig": [
        {"gid": 1, "heroConfigId": 1001, "needLevel": 10, "type": 2, "subType": 1, "value": 0.5},
        {"gid": 2, "heroConfigId": 1001, "needLevel": 10, "type": 2, "subType": 3, "value": "1.25"},
        {"gid": 3, "heroConfigId": 1001, "needLevel": 20, "type": 2, "subType": 2, "value": 1.5},
        {"gid": 4, "heroConfigId": 1001, "needLevel": 10, "type": 3, "subType": 1, "value": 3.0},
        {"gid": 5, "heroConfigId": 1002, "needLevel": 10, "type": 2, "subType": 1, "value": 4.0},
        {"gid": 6, "heroConfigId": 1001, "needLevel": 10, "type": 2, "subType": -8, "value": 5.0}]})");
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 9, 2, 1), 1.0f);    // level too low
    // Asking for bit 1 matches the rows with subType 1 and 3, whose values are 0.5 and 1.25.
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 15, 2, 1), 1.25f);  // 0.5 ignored
    // Rows 2 and 3 both apply here, and the result is the larger value 1.5, not the product 1.875.
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 25, 2, 2), 1.5f);
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 25, 2, 4), 1.0f);  // no shared bit
    // The signed comparison: -8 & -8 is negative, so that row never applies.
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 25, 2, -8), 1.0f);
    EXPECT_EQ(HeroLevelBufferConfig::getLevelValue(1001, 25, 3, 1), 3.0f);
}

TEST_F(HeroTablesTest, HeroKindTextsAndPaths) {
    load(R"({"HeroConfig": [{"gid": 1011, "world": 2}], "PlayerHeroConfig": [{"gid": 1001, "hcid": 1011},
             {"gid": 1002, "hcid": 1099}]})");
    HeroConfig* kind = configRow<HeroConfig>("HeroConfig", 1011);
    ASSERT_NE(kind, nullptr);
    // Index 0 leaves the folder part out; index 2 becomes a folder, placed before gray when both
    // are used.
    EXPECT_EQ(kind->getHeadImage(0), "var/hero/head/1011.png");
    EXPECT_EQ(kind->getHeadImage(2), "var/hero/head/2/1011.png");
    EXPECT_EQ(kind->getGrayHeadImage(0), "var/hero/head/gray/1011.png");
    EXPECT_EQ(kind->getGrayHeadImage(2), "var/hero/head/2/gray/1011.png");
    EXPECT_EQ(kind->getImage(), "var/hero/image/1011.png");
    EXPECT_EQ(kind->getAni(), "var/animation/hero/ani/1011");
    EXPECT_EQ(kind->getName(), "heroConfig:name:1011");
    EXPECT_EQ(kind->getDesc(), "heroConfig:desc:1011");
    EXPECT_EQ(kind->getDescription(), "heroConfig:description:1011");

    // The player row finds its hero kind by hcid and not by its own gid: 1001 leads to 1011. An
    // hcid without a row gives null.
    EXPECT_EQ(configRow<PlayerHeroConfig>("PlayerHeroConfig", 1001)->getConfig(), kind);
    EXPECT_EQ(configRow<PlayerHeroConfig>("PlayerHeroConfig", 1002)->getConfig(), nullptr);

    // Attributes 1 to 4 have their own images, while 0 and 5 both show the one for none.
    const char* images[] = {"ui/cardlist/attribute-none.png",  "ui/cardlist/attribute-fire.png",
                            "ui/cardlist/attribute-ice.png",   "ui/cardlist/attribute-mine.png",
                            "ui/cardlist/attribute-water.png", "ui/cardlist/attribute-none.png"};
    for (int attribute = 0; attribute <= 5; ++attribute)
        EXPECT_EQ(HeroConfig::getAttributeImage(attribute), images[attribute]) << attribute;
}

TEST_F(HeroTablesTest, HeroKindAndExperienceRows) {
    HeroConfig* kind = HeroConfig::generateByAmf(amf(R"({"cType": 1, "world": 2, "attr": 3, "flyer": 4,
        "dAttr": 5, "sAttr": 6, "mAttr": 7, "attFrame1": 8, "attFrame2": 9, "attFrame3": 10, "attEvent1": 11,
        "attEvent2": 12, "attEvent3": 13, "gid": 14, "orderIndex": 15})"));
    // The fields follow the values 1 to 15 in the row above, so entry i must hold i + 1.
    const int fields[] = {kind->cType,     kind->world,     kind->attr,      kind->flyer,
                          kind->dAttr,     kind->sAttr,     kind->mAttr,     kind->attFrame1,
                          kind->attFrame2, kind->attFrame3, kind->attEvent1, kind->attEvent2,
                          kind->attEvent3, kind->id,        kind->orderIndex};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(fields[i], i + 1) << i;

    PlayerHeroExpSheetConfig* sheet =
        PlayerHeroExpSheetConfig::generateByAmf(amf(R"({"gid": 3, "maxExp": 340})"));
    EXPECT_EQ(sheet->id, 3);
    EXPECT_EQ(sheet->maxExp, 340);
}

}  // namespace
