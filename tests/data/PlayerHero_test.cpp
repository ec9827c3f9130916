/*
 * Checks a hero's derived numbers (equipment sums, set factors, final stats, stamina, experience)
 * and its reading from and writing to AMF trees. The tests build heroes over the shared JSON
 * registry, dress them with wear and carry, and compare the getters with hand-worked results. Many
 * expected values depend on single-precision arithmetic and on where a fraction is cut, so floats
 * are compared exactly. Stamina tests rely on the fixed time kNow, and a test that needs other
 * configuration calls load again, which replaces the whole registry.
 */
#include "data/PlayerHero.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "data/EquipmentConfig.h"
#include "net/amf/OrnASObject.h"
#include "tests/data/PlayerFixture.h"

using data_test::amf;

namespace {

class PlayerHeroTest : public data_test::PlayerModelTest {
protected:
    void SetUp() override {
        // This override hides the base SetUp, so it has to call it; otherwise neither the clock
        // nor the player context would be installed.
        PlayerModelTest::SetUp();
        load(data_test::heroFixture(data_test::kSystemRow));
    }
};

TEST_F(PlayerHeroTest, UnlockedExtraPositionsFollowTheLevelList) {
    const struct {
        int level;
        int unlocked;
    } cases[] = {{1, 0}, {9, 0}, {10, 1}, {14, 1}, {15, 2}, {34, 5}, {35, 6}, {99, 6}};
    // The levels sit on both sides of the steps at 10, 15 and 35; from 35 on the count stays at 6.
    for (const auto& c : cases) EXPECT_EQ(hero(c.level)->getExtEquipAdd(), c.unlocked) << "level " << c.level;
}

TEST_F(PlayerHeroTest, ExtraSumCountsEverySlotOfACountedSet) {
    // Level 14: one unlocked position, hence one counted set; its positions 2 and 3 still count,
    // while position 4 (set 2) does not. Each item: 10 x 1.5 (set 1 factor).
    PlayerHero* h = hero(14);
    // The sum leaves out the x1.3 level multiplier, which a level 14 hero already has: 10 x 1.5
    // gives 15, not 19. Kind 4 belongs to world 2, so there is no same-world bonus either.
    carry(h, {{4, 1}});
    EXPECT_EQ(h->getEquipmentExtAttack1(), 15);
    carry(h, {{4, 1}, {4, 2}, {4, 3}, {4, 4}});
    EXPECT_EQ(h->getEquipmentExtAttack1(), 45);
    // Level 9 unlocks nothing: no extra sum at all.
    h->level = 9;
    EXPECT_EQ(h->getEquipmentExtAttack1(), 0);
}

TEST_F(PlayerHeroTest, SetFactors) {
    const struct {
        const char* what;
        int weapon, armor, accessory;
        std::vector<std::pair<int, int>> extra;
        bool hasExtraList;
        int set;
        float factor;
    } cases[] = {
        {"trio of effect 16 takes the weapon kind's raw value", 2, 1, 3, {}, false, 0, 1.2f},
        {"trio of effect 15 is no set", 4, 4, 4, {}, false, 0, 1.0f},
        {"incomplete trio", 2, 0, 3, {}, false, 0, 1.0f},
        {"mixed effects", 1, 2, 4, {}, false, 0, 1.0f},
        {"no extra list", 0, 0, 0, {}, false, 1, 1.0f},
        {"extra set 1 without a trio gets its factor", 0, 0, 0, {{4, 1}}, true, 1, 1.5f},
        {"extra set 2 without a trio gets its factor", 0, 0, 0, {{4, 4}}, true, 2, 2.0f},
        {"extra set 3 has no factor", 0, 0, 0, {{4, 7}}, true, 3, 1.0f},
        {"extra trio of effect 16", 0, 0, 0, {{2, 1}, {1, 2}, {3, 3}}, true, 1, 1.2f * 1.5f},
        {"the last duplicate position counts",
         0,
         0,
         0,
         {{4, 1}, {2, 1}, {1, 2}, {3, 3}},
         true,
         1,
         1.2f * 1.5f},
        {"a duplicate breaking the trio counts too",
         0,
         0,
         0,
         {{2, 1}, {1, 2}, {3, 3}, {4, 1}},
         true,
         1,
         1.5f},
        {"negative set", 2, 1, 3, {}, false, -1, 1.0f},
    };
    for (const auto& c : cases) {
        // Level 40 has all six extra positions unlocked, so the level does not hold back set 1 or
        // 2.
        PlayerHero* h = hero(40);
        wear(h, c.weapon, c.armor, c.accessory);
        // Tells a missing list from a present one: without a list set 1 reads 1.0, with one item
        // in it 1.5.
        if (c.hasExtraList) {
            engine::Array* list = engine::Array::create();
            for (const auto& e : c.extra) list->addObject(item(e.first, e.second));
            h->equipments.reset(list);
        }
        EXPECT_EQ(h->getTaoZFactor(c.set), c.factor) << c.what;
    }
}

// The opposite of the set factor, where the later duplicate decides: a change to one lookup must
// not be carried over to the other.
TEST_F(PlayerHeroTest, AnExtraPositionGivenTwiceReadsItsFirstItem) {
    PlayerHero* h = hero(40);
    carry(h, {{4, 1}, {2, 1}});
    ASSERT_NE(h->getEquipment(1, 1), nullptr);
    EXPECT_EQ(h->getEquipment(1, 1)->configID, 4);
    // Set 0 beyond the worn slots falls into the extra positions.
    EXPECT_EQ(h->getEquipment(0, 4)->configID, 4);
    // Set 2, position 1 is extra position 4, which holds nothing here.
    EXPECT_EQ(h->getEquipment(2, 1), nullptr);
}

TEST_F(PlayerHeroTest, WornTrioSumIsMultipliedBySetValue) {
    // Weapon of the hero's world: int(55 x 1.1) = 60, then 115, 170; 170 x 1.3f = 220.99998 -> 220
    // (double arithmetic gives 221).
    PlayerHero* h = hero(1);
    // Kind 1 alone shares the hero's world, so the x1.1 applies to it in whichever slot it is
    // worn; the set value comes from the kind in the weapon slot.
    wear(h, 1, 2, 3);
    EXPECT_EQ(h->getTaoZFactor(0), 1.3f);
    EXPECT_EQ(h->getEquipmentAttack1(), 220);
    // The same items with the 1.2 kind in the weapon slot: (55 + 60 + 55) x 1.2 = 204.
    wear(h, 2, 1, 3);
    EXPECT_EQ(h->getEquipmentAttack1(), 204);
    // Set 15: the plain sum.
    wear(h, 4, 4, 4);
    EXPECT_EQ(h->getEquipmentAttack1(), 30);
}

TEST_F(PlayerHeroTest, WornSumTruncatesAfterEachItem) {
    // 10 x 1.06 = 10.6 per item of the hero's world: 10, 20, 30 (not 31).
    load(data_test::heroFixture(R"({"gid": 1, "sameWorldEquipmentAdjustment": 1.06})"));
    // Kind 10 has no effect and so adds no set factor: the result shows the truncation alone.
    // Cutting once at the end would give 31.8 -> 31.
    PlayerHero* h = hero(1);
    wear(h, 10, 10, 10);
    EXPECT_EQ(h->getEquipmentAttack1(), 30);
}

TEST_F(PlayerHeroTest, SpecialValueIgnoresFactorsBelowOne) {
    PlayerHero* h = hero(1);
    wear(h, 0, 5, 6);  // effect 8 with 1.5 and 0.8
    // Multiplying the 0.8 in would give 1.2.
    EXPECT_EQ(h->getSpecialValue(), 1.5f);
    wear(h, 0, 0, 0);
    EXPECT_EQ(h->getSpecialValue(), 1.0f);
}

TEST_F(PlayerHeroTest, FinalAttackInSinglePrecision) {
    // Base 20, worn 24, extra 4 x 1.5 = 6, multiplier 1.3 from level 10, no effect-8 item:
    // 20 + 31.199999 + 7.7999997 = 58.999998 -> 58 (double: 59).
    PlayerHero* h = hero(10);
    wear(h, 8, 0, 0);
    // Position 1 is the one that level 10 unlocks; without it the extra term would be 0.
    carry(h, {{9, 1}});
    // The terms are asserted first, so that a failure in the last line points at how they are
    // combined and not at one of them.
    ASSERT_EQ(h->getBaseAttack1(), 20);
    ASSERT_EQ(h->getEquipmentAttack1(), 24);
    ASSERT_EQ(h->getEquipmentExtAttack1(), 6);
    ASSERT_EQ(h->getLevelBufferForEquipment(1), 1.3f);
    EXPECT_EQ(h->getAttack1(), 58);
}

TEST_F(PlayerHeroTest, SpecialValueScalesAttacksButNotAgility) {
    PlayerHero* h = hero(10);
    wear(h, 0, 5, 0);  // armor of effect 8, value 1.5, attack and agility 10
    // attack 1: 20 + 10 x (1.5 x 1.3); attack 2: 30 + 0; agility: 60 + 10 x 1.2 (no special value).
    EXPECT_EQ(h->getAttack1(), 39);
    // The armor has no second attack value, so the base of 30 stays as it is.
    EXPECT_EQ(h->getAttack2(), 30);
    EXPECT_EQ(h->getAgility(), 72);
    EXPECT_EQ(h->getDexterity(), 70);
    EXPECT_EQ(h->getBaoJiFactor(1), 1.7f);
    EXPECT_EQ(h->getSBFactor(1), 1.9f);
    // Both multiplier rows use mask 1; a mask without a row reads the neutral 1.0.
    EXPECT_EQ(h->getSBFactor(2), 1.0f);
}

TEST_F(PlayerHeroTest, MissingRowsReadZero) {
    PlayerHero* stranger = PlayerHero::createPlayerHero(4242);  // no growth row
    wear(stranger, 1, 0, 0);
    EXPECT_EQ(stranger->getBaseAttack1(), 0);
    EXPECT_EQ(stranger->getMaxHP(), 0);
    EXPECT_EQ(stranger->maxStamine(), 0);
    // No hero kind, hence no same-world bonus: 55, times the incomplete trio's 1.0.
    EXPECT_EQ(stranger->getEquipmentAttack1(), 55);
    EXPECT_EQ(stranger->getAttack1(), 55);
    PlayerHero* h = hero(1);
    // An unknown kind adds nothing to attack or cost, which leaves the base attack of 20.
    h->weapon.reset(item(777));  // no such kind
    EXPECT_EQ(h->getEquipmentAttack1(), 0);
    EXPECT_EQ(h->getCurCost(), 0);
    EXPECT_EQ(h->getAttack1(), 20);
}

TEST_F(PlayerHeroTest, AllEquipmentAndCost) {
    PlayerHero* h = hero(40);
    wear(h, 1, 0, 3);
    // The items are given out of position order (4, 1, 7), so the expected list shows sorting by
    // position: kind 8 at position 1 comes before kind 9 at position 4. The empty armor slot
    // leaves no gap.
    carry(h, {{9, 4}, {8, 1}, {4, 7}});
    engine::Array* all = h->getAllEquipment();
    std::vector<int> kinds;
    for (engine::Object* o : *all) kinds.push_back(static_cast<Equipment*>(o)->configID);
    // Worn trio, then extra positions 1 to 6; position 7 is not listed.
    EXPECT_EQ(kinds, (std::vector<int>{1, 3, 8, 9}));
    // A kind's cost equals its id in the fixture, so the sum is 21; kind 4 at position 7 costs
    // nothing.
    EXPECT_EQ(h->getCurCost(), 1 + 3 + 8 + 9);
}

// Stamina is not stored as a number: it is the time since lrStaminaTime divided by 600 s per
// point, up to the maximum of 20. Setting an amount therefore means moving that time.
TEST_F(PlayerHeroTest, StaminaIsCountedFromTheClock) {
    PlayerHero* h = hero(1);
    ASSERT_EQ(h->maxStamine(), 20);
    EXPECT_EQ(h->stamine(), 20);  // clock 0: long past, full
    EXPECT_EQ(h->getStamineRecoverSeconds(), 0);
    EXPECT_EQ(h->getStamineRecoverFullSeconds(), 0);

    h->changeStaminaAmount(0);
    EXPECT_EQ(h->lrStaminaTime, static_cast<int>(kNow));
    EXPECT_EQ(h->stamine(), 0);
    EXPECT_EQ(h->getStamineRecoverSeconds(), 600);

    // 1300 s make two whole points and 100 s of the third, so the next one is 500 s away. Full
    // needs 18 more points: those 500 s plus 17 periods of 600 s.
    h->lrStaminaTime = static_cast<int>(kNow) - 1300;
    EXPECT_EQ(h->stamine(), 2);
    EXPECT_EQ(h->getStamineRecoverSeconds(), 500);
    EXPECT_EQ(h->getStamineRecoverFullSeconds(), 500 + 600 * 17);

    h->lrStaminaTime = static_cast<int>(kNow) - 19 * 600 - 10;  // one point short
    EXPECT_EQ(h->stamine(), 19);
    EXPECT_EQ(h->getStamineRecoverFullSeconds(), 590);

    // Sets the amount and does not add to it: 19 becomes 5, not 24.
    h->changeStaminaAmount(5);
    EXPECT_EQ(h->stamine(), 5);
    h->changeStaminaAmount(50);  // capped by the maximum
    EXPECT_EQ(h->stamine(), 20);
}

TEST_F(PlayerHeroTest, StaminaClockInTheFutureIsNotClamped) {
    PlayerHero* h = hero(1);
    h->lrStaminaTime = static_cast<int>(kNow) + 1300;
    // -1300 / 600 is cut toward zero, hence -2; rounding down would give -3.
    EXPECT_EQ(h->stamine(), -2);
    EXPECT_EQ(h->getStamineRecoverSeconds(), 700);  // 600 - (-1300 mod 600)
    h->lrStaminaTime = INT_MIN;
    // The distance from INT_MIN to now is about 3.8 billion seconds, more than an int holds. Full
    // stamina here means that the subtraction does not wrap to a negative number.
    EXPECT_EQ(h->stamine(), 20);
    h->lrStaminaTime = INT_MAX;
    // INT_MAX lies about 447 million seconds after kNow, so the count is far below zero while the
    // time to full stays positive.
    EXPECT_LT(h->stamine(), 0);
    EXPECT_GT(h->getStamineRecoverFullSeconds(), 0);
}

TEST_F(PlayerHeroTest, NoStaminaPeriodReadsFull) {
    load(data_test::heroFixture(R"({"gid": 1, "staRPS": 0})"));
    PlayerHero* h = hero(1);
    // Even an amount set to 0 reads full: with a period of 0 there is nothing to divide by, and no
    // waiting time is reported.
    h->changeStaminaAmount(0);
    EXPECT_EQ(h->stamine(), 20);
    EXPECT_EQ(h->getStamineRecoverSeconds(), 0);
    EXPECT_EQ(h->getStamineRecoverFullSeconds(), 0);
}

// A level costs the sheet's 100 points. From 98 with 250 the hero reaches 99 and keeps 150,
// although the sheet has a row for 99 as well. Level 120 is pulled down to 99, yet that does not
// count as a gain and leaves the stamina time alone.
TEST_F(PlayerHeroTest, ExperienceLevelsUpToNinetyNine) {
    const struct {
        int level, exp;
        bool gained;
        int levelAfter, expAfter;
    } cases[] = {
        {98, 250, true, 99, 150},   // two levels' worth: stops at 99 and keeps the rest
        {96, 199, true, 97, 99},    // one level
        {96, 99, false, 96, 99},    // not enough
        {99, 500, false, 99, 500},  // above 98: set to 99
        {120, 0, false, 99, 0},    {50, 1000, false, 50, 1000},  // no sheet row: no level
    };
    for (const auto& c : cases) {
        PlayerHero* h = hero(c.level);
        h->exp = c.exp;
        // A marker value: it stays unless a level is gained, which sets it to 0, the long-past
        // time that reads as full stamina.
        h->lrStaminaTime = 12345;
        EXPECT_EQ(h->validExp(), c.gained) << "level " << c.level;
        EXPECT_EQ(h->level, c.levelAfter) << "level " << c.level;
        EXPECT_EQ(h->exp, c.expAfter) << "level " << c.level;
        EXPECT_EQ(h->lrStaminaTime, c.gained ? 0 : 12345) << "a level fills the stamina";
    }
}

TEST_F(PlayerHeroTest, MaxExpAndExperienceFactor) {
    EXPECT_EQ(hero(98)->getMaxExp(), 100);
    // The sheet does have a row for 99 with 100 points; the top level reads 0 regardless.
    EXPECT_EQ(hero(99)->getMaxExp(), 0);  // "heroMaxLevel"
    EXPECT_EQ(hero(50)->getMaxExp(), 0);  // no sheet row
    PlayerHero* h = hero(1);
    EXPECT_EQ(h->expGetEffectFactor(), 1.0f);
    h->accessories.reset(item(7));
    h->accessories->level = 5;
    // Kind 7 gives 120 + 5 x 2 = 130 percent, so 1.3; the same float steps are written out here to
    // keep the comparison exact.
    EXPECT_EQ(h->expGetEffectFactor(), (120.0f + 5.0f * 2.0f) / 100.0f);
}

TEST_F(PlayerHeroTest, ValidExpAlsoLevelsTheItems) {
    // Inserting at index 1 puts the new section right after the opening brace; its trailing comma
    // keeps the JSON valid.
    load(data_test::heroFixture(data_test::kSystemRow).insert(1, R"("EquipExpSheetConfig": [{"gid": 1,
        "maxExp": [0, 0, 0, 0, 0]}, {"gid": 2, "maxExp": [0, 0, 10, 0, 0]}, {"gid": 3, "maxExp": [0, 0, 100, 0, 0]}], )"));
    PlayerHero* h = hero(1);
    wear(h, 1, 0, 0);
    h->weapon->exp = 15;
    h->validExp();
    // Reaching level 2 takes the 10 points of row 2 and leaves 5, too few for the 100 of row 3.
    EXPECT_EQ(h->weapon->level, 2);
    EXPECT_EQ(h->weapon->exp, 5);
}

// The text is read wider than an int and then cut to 32 bits: 4294967297 is 2^32 + 1 and gives 1,
// 6442450943 is 2^32 + 2^31 - 1 and gives INT_MAX. Null and text that is no number give 0.
TEST_F(PlayerHeroTest, ReaderKeepsTheLowBitsOfTheStaminaText) {
    const struct {
        const char* value;
        int clock;
    } cases[] = {
        {R"("1700000000")", 1700000000},
        {R"("4294967297")", 1},
        {R"("-1")", -1},
        {R"("6442450943")", INT_MAX},
        {"null", 0},
        {R"("junk")", 0},
    };
    for (const auto& c : cases) {
        PlayerHero* h =
            PlayerHero::generateByAmf(amf(std::string(R"({"gid": 3, "lrStaminaTime": )") + c.value + "}"));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->lrStaminaTime, c.clock) << c.value;
    }
    // A tree holding null and a missing tree both give no hero, so callers have to check the
    // result.
    EXPECT_EQ(PlayerHero::generateByAmf(amf("null")), nullptr);
    EXPECT_EQ(PlayerHero::generateByAmf(nullptr), nullptr);
}

TEST_F(PlayerHeroTest, ReaderFillsCardsAndSkipsWhatIsNotAnItem) {
    PlayerHero* h = PlayerHero::generateByAmf(amf(R"({"gid": 9, "configID": 1001, "level": 12, "exp": 5,
        "maxHP": 7, "maxSP": 8, "skillIndex": 2, "weapon": {"gid": 1, "configID": 1, "level": 3},
        "armor": null, "accessories": 4,
        "equipments": [{"gid": 2, "configID": 4, "extPosition": 2}, 17, null]})"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->gid, 9);
    EXPECT_EQ(h->configID, 1001);
    EXPECT_EQ(h->level, 12);
    EXPECT_EQ(h->exp, 5);
    EXPECT_EQ(h->maxHP, 7);
    EXPECT_EQ(h->maxSP, 8);
    EXPECT_EQ(h->skillIndex, 2);
    ASSERT_TRUE(h->weapon);
    EXPECT_EQ(h->weapon->level, 3);
    EXPECT_FALSE(h->armor);
    // The number 4 is no item, so the slot stays empty just as it does for the null armor.
    EXPECT_FALSE(h->accessories);
    ASSERT_TRUE(h->equipments);
    ASSERT_EQ(h->equipments->count(), 1u);
    // The item is found by its extPosition of 2, although it is first in the list.
    EXPECT_EQ(h->getEquipment(1, 2)->gid, 2);
    // No extra key: no list; an empty one: an empty list.
    EXPECT_FALSE(PlayerHero::generateByAmf(amf(R"({"gid": 1})"))->equipments);
    EXPECT_TRUE(PlayerHero::generateByAmf(amf(R"({"equipments": []})"))->equipments);
}

TEST_F(PlayerHeroTest, WriterOrderAndComputedMaxima) {
    PlayerHero* h = hero(30);
    h->maxHP = 1;
    h->lrStaminaTime = -5;
    wear(h, 1, 0, 3);
    carry(h, {{4, 1}});
    orn::OrnASObject* tree = h->generateASObject();
    std::vector<std::string> names;
    for (engine::Object* o : *tree->getChildren())
        names.push_back(static_cast<orn::OrnASObject*>(o)->memberNameString());
    // The order of the members is part of the expectation, and the empty armor slot is left out
    // instead of being written as null.
    EXPECT_EQ(names,
              (std::vector<std::string>{"gid", "level", "configID", "exp", "maxHP", "maxSP", "lrStaminaTime",
                                        "skillIndex", "weapon", "accessories", "equipments"}));
    // The writer puts out the computed maximum and ignores the field, which was set to 1 above to
    // tell the two apart.
    EXPECT_EQ(tree->valueForKey("maxHP")->getIntValue(), h->getMaxHP());
    EXPECT_NE(h->getMaxHP(), 1);
    // The time goes out as text, the form the reader parses, so a negative value survives the
    // round trip.
    EXPECT_EQ(tree->valueForKey("lrStaminaTime")->getStringValue(), "-5");
    EXPECT_EQ(tree->valueForKey("equipments")->getType(), orn::kTypeArray);

    // Without extra items there is no "equipments" child; the reader gives the same hero back.
    h->equipments.reset(engine::Array::create());
    PlayerHero* back = PlayerHero::generateByAmf(h->generateASObject());
    EXPECT_EQ(back->generateASObject()->valueForKey("equipments"), nullptr);
    EXPECT_EQ(back->lrStaminaTime, -5);
    // Equal sums show that the worn items came back with their kinds.
    EXPECT_EQ(back->getEquipmentAttack1(), h->getEquipmentAttack1());
}

TEST_F(PlayerHeroTest, OwnSkillsAreSettable) {
    PlayerHero* h = hero(1);
    EXPECT_EQ(h->getOwnSkills(), nullptr);
    engine::Array* skills = engine::Array::create();
    h->setOwnSkills(skills);
    // The getter hands back the very list that was set, not a copy.
    EXPECT_EQ(h->getOwnSkills(), skills);
    // Without a host player the hero's skill set is empty, never null.
    ASSERT_NE(h->getSkillList(), nullptr);
    EXPECT_TRUE(h->getSkillList()->empty());
}

}  // namespace
