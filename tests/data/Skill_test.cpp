/*
 * Checks skill cards and their kind rows: decoding effect codes, computing effect values, SP cost
 * and sale price, levelling up, and writing a card to AMF or JSON and back. A card carries only
 * its configID and finds its kind and experience rows in the tables that the SkillTest fixture
 * loads, so 9999 stands for a card without a kind. The path and ball shape tests fill SkillConfig
 * objects by hand and need no tables. Several float results are compared exactly, because the
 * rounding decides the whole number a player pays.
 */
#include "data/Skill.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "data/SkillConfig.h"
#include "engine/base/Array.h"
#include "net/amf/OrnASObject.h"
#include "tests/data/ModelFixture.h"
#include "tests/support/TestBall.h"

namespace {

using data_test::amf;

engine::Array* balls(const std::vector<std::pair<int, int>>& cells) {
    return testing_support::ballGroup(cells);
}

// Sets just the three fields that the calculations read; gid and the flags stay as create leaves
// them.
Skill* card(int configID, int level, int exp = 0) {
    Skill* skill = Skill::create();
    skill->configID = configID;
    skill->level = level;
    skill->exp = exp;
    return skill;
}

class SkillTest : public data_test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Each row has its own job: 2001 is a complete kind, 2002 allows more levels than the
        // experience sheet has, 2003 has codes but no value pairs, 2004 has empty lists, 2005 has
        // its category 5 code in second place, and 2006 has broken value pairs. The sheet ends at
        // level 3 on purpose.
        load(R"({
            "SystemConfig": [{"gid": 1, "skillConsumeSPMultiplier": 0.7, "skillConsumeSPBase": 1.5,
                              "skillConsumedCoin": 25}],
            "SkillConfig": [
                {"gid": 2001, "consumed": 5, "maxLevel": 3, "effectes": ["1512"], "speces": ["4,0.3"],
                 "releaseTime": ["10"]},
                {"gid": 2002, "maxLevel": 10, "effectes": ["931", "903"], "speces": ["1,2", "3,4"],
                 "releaseTime": ["0"]},
                {"gid": 2003, "effectes": ["2831", "1201"], "releaseTime": ["70"]},
                {"gid": 2004, "effectes": [], "speces": []},
                {"gid": 2005, "effectes": ["903", "1534"], "speces": ["5", "2,0.5"]},
                {"gid": 2006, "speces": ["", ",7", "x,y"]}
            ],
            "SkillExpSheetConfig": [
                {"gid": 1, "maxExp": 0, "expAsMaterial": 10},
                {"gid": 2, "maxExp": 100, "expAsMaterial": 20},
                {"gid": 3, "maxExp": 200, "expAsMaterial": 30}
            ]
        })");
    }
};

// The row's key goes into gid, while the inherited id keeps -1, so a search by id would miss every
// kind here.
TEST_F(SkillTest, KindRowKeepsItsBaseIdAtMinusOne) {
    const auto* kind = configRow<SkillConfig>("SkillConfig", 2001);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->id, -1);
    EXPECT_EQ(kind->gid, 2001);
    EXPECT_EQ(kind->getSkillZOrder(), 200);
    EXPECT_EQ(kind->getDelayIngFrame(), 0);
    // The same pointer is expected: a card refers to the row in the table and does not get a copy.
    // Its experience row is chosen by the card's level, and a level past the sheet gives null.
    EXPECT_EQ(card(2001, 1)->getConfig(), kind);
    EXPECT_EQ(card(2001, 2)->getExpSheetConfig()->maxExp, 100);
    EXPECT_EQ(card(2001, 9)->getExpSheetConfig(), nullptr);
    // Texts default to their keys without a strings file.
    EXPECT_EQ(kind->getName(), "skillConfig:name:2001");
    EXPECT_EQ(kind->getDesc(), "skillConfig:desc:2001");
}

// A code is read digit by digit: in 1512 the thousands give target 1, the hundreds category 5, the
// tens second category 1 and the units parameter 2. The special type is the last two digits, and
// only for category 9: 931 gives 31 and 903 gives 3, while 2831 gives 0.
TEST_F(SkillTest, EffectCodeDigits) {
    struct Case {
        int code, target, category, second, parameter, special;
    };
    const Case cases[] = {
        {1512, 1, 5, 1, 2, 0}, {931, 0, 9, 3, 1, 31}, {903, 0, 9, 0, 3, 3},
        {2831, 2, 8, 3, 1, 0}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Skill::getTarget(c.code), c.target) << c.code;
        EXPECT_EQ(Skill::getCategore(c.code), c.category) << c.code;
        EXPECT_EQ(Skill::getCategore1(c.code), c.second) << c.code;
        EXPECT_EQ(Skill::getParameter(c.code), c.parameter) << c.code;
        EXPECT_EQ(Skill::getSpecialType(c.code), c.special) << c.code;
    }
}

// The ball change comes from the first category 5 code and from the value pair at the same index.
// For 2005 that is index 1: code 1534 means from 3 to 4, and the pair "2,0.5" at level 2 gives 2 +
// 2 * 0.5 = 3. Two codes alone do not make a double effect, as 2003 shows. A release time of 10 or
// 70 makes a round release, 0 or none does not.
TEST_F(SkillTest, QueriesOverTheEffectList) {
    struct Case {
        int kind;
        bool changesBalls;
        int from, to;
        float changeValue;
        int soldier, special;
        bool doubleEffect, roundRelease;
    };
    const Case cases[] = {
        {2001, true, 1, 2, 4.0f + 2.0f * 0.3f, 0, 0, false, true},
        {2002, false, 0, 0, 0.0f, 0, 31, true, false},
        {2003, false, 0, 0, 0.0f, 2003, 0, false, true},
        // An empty list, and a list whose first category-5 code is not its first code.
        {2004, false, 0, 0, 0.0f, 0, 0, false, false},
        {2005, true, 3, 4, 2.0f + 2.0f * 0.5f, 0, 3, true, false},
        // No kind row at all.
        {9999, false, 0, 0, 0.0f, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const Skill* skill = card(c.kind, 2);
        EXPECT_EQ(skill->isChangeMyBallSkill(), c.changesBalls) << c.kind;
        EXPECT_EQ(skill->getChangeBallFrom(), c.from) << c.kind;
        EXPECT_EQ(skill->getChangeBallTo(), c.to) << c.kind;
        EXPECT_EQ(skill->getChangeBallValue(), c.changeValue) << c.kind;
        EXPECT_EQ(skill->needSoldierId(), c.soldier) << c.kind;
        EXPECT_EQ(skill->getSpecialType(), c.special) << c.kind;
        EXPECT_EQ(skill->isDoubleEffect(), c.doubleEffect) << c.kind;
        EXPECT_EQ(skill->isRoundReleaseSkill(), c.roundRelease) << c.kind;
    }
}

// A pair "a,b" gives a + level * b. For "4,0.3" at level 7, float arithmetic gives 6.1000004, not
// the float nearest to 6.1, so computing in double and narrowing at the end would change the
// result.
TEST_F(SkillTest, EffectValuesInSinglePrecision) {
    const Skill* skill = card(2001, 7);
    EXPECT_EQ(skill->getEffectValue(0), 4.0f + 7.0f * 0.3f);
    EXPECT_EQ(skill->getEffectValue(0), 6.1000004f);
    EXPECT_NE(skill->getEffectValue(0), 6.1f);
    EXPECT_EQ(skill->getEffectB(0), 0.3f);

    // Missing pairs and missing parts read 0.
    EXPECT_EQ(skill->getEffectValue(1), 0.0f);
    EXPECT_EQ(skill->getEffectValue(-1), 0.0f);
    const Skill* partial = card(2005, 3);
    // "5" has no second part, so the level adds nothing. In ",7" the first part reads 0 and level
    // 2 gives 2 * 7 = 14. Parts that are not numbers read 0 as well.
    EXPECT_EQ(partial->getEffectValue(0), 5.0f);
    EXPECT_EQ(partial->getEffectB(0), 0.0f);
    const Skill* odd = card(2006, 2);
    EXPECT_EQ(odd->getEffectValue(0), 0.0f);
    EXPECT_EQ(odd->getEffectValue(1), 14.0f);
    EXPECT_EQ(odd->getEffectValue(2), 0.0f);
    EXPECT_EQ(card(9999, 2)->getEffectValue(0), 0.0f);
}

// The cost is consumed * (level * multiplier + base), cut to a whole number: 5 * (7 * 0.7 + 1.5) =
// 32. The sale price is the level times skillConsumedCoin, 4 * 25 = 100.
TEST_F(SkillTest, SpCostAndSellPrice) {
    EXPECT_EQ(card(2001, 7)->needSp(), 32);
    // The same sum in double precision lands just below 32.
    EXPECT_EQ(static_cast<int>(5.0 * (7.0 * 0.7 + 1.5)), 31);
    EXPECT_EQ(card(9999, 7)->needSp(), 0);
    EXPECT_EQ(card(2001, 4)->getSellPrice(), 100);
}

// Here the rounding goes the other way. The exact result of 5 * (3 * 0.9 + 0.5) is 16, but in
// floats it falls just short and is cut to 15. Together with the test above, this pins single
// precision in both directions. The second load replaces the fixture's parameters.
TEST_F(SkillTest, SpCostWithOtherParameters) {
    load(R"({
        "SystemConfig": [{"gid": 1, "skillConsumeSPMultiplier": 0.9, "skillConsumeSPBase": 0.5}],
        "SkillConfig": [{"gid": 2001, "consumed": 5}]
    })");
    EXPECT_EQ(card(2001, 3)->needSp(), 15);
    EXPECT_EQ(static_cast<int>(5.0 * (3.0 * 0.9 + 0.5)), 16);
}

TEST_F(SkillTest, LevelUpFromExperience) {
    struct Case {
        const char* name;
        int kind, level, exp;
        int wantLevel, wantExp;
    };
    // Moving up from a level costs the maxExp of the next level's row. With 350 at level 1, 100
    // leads to level 2 and 200 to level 3, and the remaining 50 is dropped because the card has
    // just reached its end. A card that starts at or above the maximum keeps its experience and
    // only has its level limited.
    const Case cases[] = {
        {"one level up, the rest kept", 2001, 1, 150, 2, 50},
        {"not enough for the next level", 2001, 1, 99, 1, 99},
        {"reaching the maximum on a sheet that ends there", 2001, 1, 350, 3, 0},
        {"at the maximum the experience stays", 2001, 3, 70, 3, 70},
        {"above the maximum it is set back", 2001, 5, 70, 3, 70},
        {"a sheet shorter than the maximum stops the card where it ends", 2002, 2, 500, 3, 0},
        {"no kind row changes nothing", 9999, 1, 500, 1, 500},
    };
    for (const Case& c : cases) {
        Skill* skill = card(c.kind, c.level, c.exp);
        skill->validExp();
        EXPECT_EQ(skill->level, c.wantLevel) << c.name;
        EXPECT_EQ(skill->exp, c.wantExp) << c.name;
    }
}

// The unknown key "other" is ignored, and the selection flags are neither expected in the reply
// nor written out.
TEST_F(SkillTest, AmfFormRoundTrip) {
    Skill* read = Skill::generateByAmf(amf(
        R"({"gid": 77, "configID": 2001, "level": 4, "exp": 12, "rate": 100, "isProtection": 1, "other": 5})"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->gid, 77);
    EXPECT_EQ(read->configID, 2001);
    EXPECT_EQ(read->level, 4);
    EXPECT_EQ(read->exp, 12);
    EXPECT_EQ(read->rate, 100);
    EXPECT_EQ(read->isProtection, 1);
    EXPECT_FALSE(read->isSelected);
    EXPECT_FALSE(read->isDisabled);

    orn::OrnASObject* tree = read->generateASObject();
    EXPECT_EQ(tree->getType(), orn::kTypeObject);
    EXPECT_EQ(tree->getClassName(), nullptr);
    std::vector<std::string> names;
    for (engine::Object* child : *tree->getChildren()) {
        auto* node = static_cast<orn::OrnASObject*>(child);
        EXPECT_EQ(node->getType(), orn::kTypeInteger);
        names.emplace_back(node->memberNameString());
    }
    // Compares the order of the members as well as their names, so reordering the writer fails
    // here even though reading back would still work.
    EXPECT_EQ(names, (std::vector<std::string>{"gid", "level", "configID", "exp", "rate", "isProtection"}));

    Skill* again = Skill::generateByAmf(tree);
    EXPECT_EQ(again->gid, 77);
    EXPECT_EQ(again->configID, 2001);
    EXPECT_EQ(again->level, 4);
    EXPECT_EQ(again->exp, 12);
    EXPECT_EQ(again->rate, 100);
    EXPECT_EQ(again->isProtection, 1);
}

// Missing keys read 0, the level included; a card read this way does not start at level 1 as a
// newly made one does.
TEST_F(SkillTest, AmfFormAbsentKeysAndNull) {
    Skill* partial = Skill::generateByAmf(amf(R"({"configID": 2002})"));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->configID, 2002);
    EXPECT_EQ(partial->gid, 0);
    EXPECT_EQ(partial->level, 0);
    EXPECT_EQ(Skill::generateByAmf(nullptr), nullptr);
    EXPECT_EQ(Skill::generateByAmf(amf("null")), nullptr);
}

// The JSON form holds three values only, so the 40 experience points are lost on the way and come
// back as 0.
TEST_F(SkillTest, JsonFormAndTutorialCards) {
    Skill* skill = card(2003, 6, 40);
    skill->gid = 12;
    Json::Value dic(Json::objectValue);
    skill->toDic(dic);
    EXPECT_EQ(dic.size(), 3u);
    EXPECT_EQ(dic["gid"].asInt(), 12);
    EXPECT_EQ(dic["configID"].asInt(), 2003);
    EXPECT_EQ(dic["level"].asInt(), 6);

    Skill* back = Skill::initWithDic(dic);
    EXPECT_EQ(back->gid, 12);
    EXPECT_EQ(back->configID, 2003);
    EXPECT_EQ(back->level, 6);
    EXPECT_EQ(back->exp, 0);

    // A malformed record gives zeros, not an exception.
    Json::Value bad(Json::objectValue);
    // Text that is not a number reads 0, and 3.9 is cut to 3. A value that is not an object gives
    // a card of zeros.
    bad["gid"] = "twelve";
    bad["level"] = 3.9;
    Skill* odd = Skill::initWithDic(bad);
    EXPECT_EQ(odd->gid, 0);
    EXPECT_EQ(odd->level, 3);
    EXPECT_EQ(Skill::initWithDic(Json::Value("not an object"))->configID, 0);

    // The one argument becomes both gid and configID. No row 2111 is loaded here, so making the
    // card does not depend on its kind being present.
    Skill* tuto = Skill::createTutoSkill(2111);
    EXPECT_EQ(tuto->gid, 2111);
    EXPECT_EQ(tuto->configID, 2111);
    EXPECT_EQ(tuto->level, 1);
    EXPECT_EQ(tuto->exp, 0);
}

// Ids come from a running counter. Only the step of one and a positive value are checked, since
// the start value is not fixed by this test.
TEST_F(SkillTest, NewCardOfAKindTakesAFreshId) {
    const auto* kind = configRow<SkillConfig>("SkillConfig", 2002);
    Skill* first = kind->createSkill();
    Skill* second = kind->createSkill();
    EXPECT_EQ(first->configID, 2002);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->exp, 0);
    EXPECT_GT(first->gid, 0);
    EXPECT_EQ(second->gid, first->gid + 1);
}

TEST(SkillConfigPaths, ImagesAnimationsAndSounds) {
    struct Case {
        int gid, hasSkillAni;
        const char *icon, *nameImage, *descImage, *ani;
    };
    // Name and description pictures use the gid minus 2000, and ids without a picture of their own
    // borrow the one of 2052: 2111 has its own icon and name but borrows 52.png as description.
    // Values 1 and 3 of hasSkillAni give the shared animation, 2 gives a particle file named by
    // the gid, 0 and 4 give nothing. 2120 gets its particle file even with 0.
    const Case cases[] = {
        {2057, 1, "var/skill/image/2052_icon.png", "var/skill/text/name/52.png", "var/skill/text/desc/52.png",
         "var/skill/ani/2001.ani"},
        {2111, 3, "var/skill/image/2111_icon.png", "var/skill/text/name/111.png",
         "var/skill/text/desc/52.png", "var/skill/ani/2001.ani"},
        {2053, 2, "var/skill/image/2052_icon.png", "var/skill/text/name/52.png", "var/skill/text/desc/52.png",
         "var/skill/particle/2053.pd"},
        {2110, 0, "var/skill/image/2052_icon.png", "var/skill/text/name/52.png", "var/skill/text/desc/52.png",
         ""},
        {2052, 4, "var/skill/image/2052_icon.png", "var/skill/text/name/52.png", "var/skill/text/desc/52.png",
         ""},
        {2050, 0, "var/skill/image/2050_icon.png", "var/skill/text/name/50.png", "var/skill/text/desc/50.png",
         ""},
        {2120, 0, "var/skill/image/2120_icon.png", "var/skill/text/name/120.png",
         "var/skill/text/desc/52.png", "var/skill/particle/2120.pd"},
    };
    for (const Case& c : cases) {
        SkillConfig kind;
        kind.gid = c.gid;
        kind.hasSkillAni = c.hasSkillAni;
        EXPECT_EQ(kind.getIcon(), c.icon) << c.gid;
        EXPECT_EQ(kind.getImage(), c.icon) << c.gid;
        EXPECT_EQ(kind.getNameImage(), c.nameImage) << c.gid;
        EXPECT_EQ(kind.getDescImage(), c.descImage) << c.gid;
        EXPECT_EQ(kind.getAniName(), c.ani) << c.gid;
        EXPECT_EQ(kind.getSoundName(), "var/skill/mp3/2001.mp3") << c.gid;
    }
}

// Drains the autorelease pool after each test, so objects left in it do not live on into the next
// one.
class SkillShapeGate : public ::testing::Test {
protected:
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

// Ball kind k is allowed by bit k - 1 of needTuColor. 6 is binary 110 and lets kinds 2 and 3 pass;
// 16 lets only kind 5 pass of the two tried. Kind 6 passes the mask 6 although its own bit is not
// set. A mask of 0 allows all six.
TEST_F(SkillShapeGate, BallKindMask) {
    SkillConfig kind;  // needTu 0: any shape once the kind passes
    engine::Array* single = balls({{0, 0}});
    kind.needTuColor = 6;
    for (int ballKind : {2, 3, 6}) EXPECT_TRUE(kind.isSpecialXiaoChu(single, ballKind)) << ballKind;
    for (int ballKind : {1, 4, 5}) EXPECT_FALSE(kind.isSpecialXiaoChu(single, ballKind)) << ballKind;
    kind.needTuColor = 0;
    for (int ballKind = 1; ballKind <= 6; ++ballKind) EXPECT_TRUE(kind.isSpecialXiaoChu(single, ballKind));
    kind.needTuColor = 16;
    EXPECT_TRUE(kind.isSpecialXiaoChu(single, 5));
    EXPECT_FALSE(kind.isSpecialXiaoChu(single, 4));
}

TEST_F(SkillShapeGate, ShapeBySize) {
    // Five balls in a line and one on each side of the middle, so the group measures 5 by 3.
    engine::Array* wideCross = balls({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 0}, {2, 2}});
    engine::Array* square = balls({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    struct Case {
        int needTu, xWidth, yHeight;
        engine::Array* group;
        bool expected;
    };
    // For needTu 1 to 4 the group has to match the given size, not merely fit into it. With 0 and
    // 7 the size is ignored: a 2 by 2 square passes 9 by 9.
    const Case cases[] = {
        {4, 3, 5, wideCross, true},  // the cross is also tried turned a quarter
        {4, 5, 3, wideCross, true}, {4, 5, 5, wideCross, false}, {1, 2, 2, square, true},
        {1, 3, 3, square, false},   {2, 2, 2, square, true},     {3, 2, 2, square, true},
        {3, 3, 3, square, false},   {0, 9, 9, square, true},     {7, 9, 9, square, true},
    };
    for (const Case& c : cases) {
        SkillConfig kind;
        kind.needTu = c.needTu;
        kind.xWidth = c.xWidth;
        kind.yHeight = c.yHeight;
        EXPECT_EQ(kind.isSpecialXiaoChu(c.group, 1), c.expected)
            << "needTu " << c.needTu << " " << c.xWidth << "x" << c.yHeight;
    }
}

}  // namespace
