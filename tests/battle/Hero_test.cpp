/*
 * Builds heroes from battle rows, guild boss rows, cave rows, owned heroes and JSON, and checks
 * which values come from the row, which from the tables and which keep their defaults. A second
 * fixture starts a fight with two sides holding equal cards and moves ball counts, SP and queued
 * skills from one side to the other, once as a binary record and once as JSON. In those tests the
 * player's hero writes and the enemy's hero reads. The bad-input cases pin what happens to short,
 * null, out-of-range and non-numeric data.
 */
#include "battle/Hero.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include "battle/HeroViewController.h"
#include "data/AreaConfig.h"
#include "data/InifiniteCave.h"
#include "data/Skill.h"
#include "pvp/codec/CodecInput.h"
#include "pvp/codec/CodecOutput.h"
#include "pvp/model/PlayData.h"
#include "tests/support/FighterFixture.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/LogCapture.h"

using testing_support::FighterFixture;
using testing_support::RecordingSkillView;

namespace {

// Heroes in these tests take their equipment and cave enemies from the small tables loaded in
// SetUp, so an expected number can be traced to a row there. Changing a row changes the
// expectations of the tests that use its gid.
class HeroTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        // Attribute 0 in an equipment row means "not set" and must not overwrite the hero's own
        // attribute. The cave rows differ in isMain: 2 builds the boss 5001, 0 builds the soldier
        // 3001, and 3 is a value for which the init call must return false.
        loadTables(R"("EquipmentConfig": [
              {"gid": 1, "ctype": 1, "dAttr": 4, "sAttr": 0, "mAttr": 0, "maxLv": 50},
              {"gid": 2, "ctype": 2, "dAttr": 0, "sAttr": 3, "mAttr": 0, "maxLv": 50},
              {"gid": 3, "ctype": 3, "dAttr": 2, "sAttr": 0, "mAttr": 0, "maxLv": 50},
              {"gid": 6, "ctype": 1, "specialEffects": 6, "specialEffectsValue": 1.1, "maxLv": 50},
              {"gid": 7, "ctype": 3, "specialEffects": 7, "specialEffectsValue": 1.25, "maxLv": 50}],
            "InifiniteCave": [{"gid": 1, "charID": 5001, "isMain": 2, "battleLevel": 1},
                              {"gid": 2, "charID": 3001, "isMain": 0, "charLv": 12, "sk1": 2001, "skr1": 5,
                               "battleLevel": 1},
                              {"gid": 3, "charID": 3001, "isMain": 3, "battleLevel": 1}])");
    }

    // Reads the levels in list order, so comparing with a vector checks the number and order of
    // skills as well as their levels. The hero must already have a skill list: a newly created one
    // has null, which this would dereference.
    static std::vector<int> skillLevels(const Hero* hero) {
        std::vector<int> levels;
        for (engine::Object* object : *hero->getSkillList())
            levels.push_back(static_cast<Skill*>(object)->level);
        return levels;
    }
    static std::vector<int> skillGids(const Hero* hero) {
        std::vector<int> gids;
        for (engine::Object* object : *hero->getSkillList()) gids.push_back(static_cast<Skill*>(object)->gid);
        return gids;
    }
};

// The multipliers start at 1, which leaves a product unchanged until an init call sets something
// else.
TEST_F(HeroTest, ConstructorDefaults) {
    Hero* hero = Hero::create();
    EXPECT_EQ(hero->getAtt1Factor(), 1.0f);
    EXPECT_EQ(hero->getAtt2Factor(), 1.0f);
    EXPECT_EQ(hero->getAtt3Factor(), 1.0f);
    EXPECT_EQ(hero->getEnermyAttackFactor(), 1.0f);
    EXPECT_EQ(hero->getHeroAttackFactor(), 1.0f);
    EXPECT_EQ(hero->getTotalHp(), 0);
    EXPECT_EQ(hero->getAniName(), "");
    // Null marks a hero that was never initialised. An initialised hero without skills has an
    // empty list instead, as the guild boss test shows.
    EXPECT_EQ(hero->getSkillList(), nullptr);
}

TEST_F(HeroTest, EnemyRowsGiveTheirSkillsAtTheLevelOverTen) {
    // Battle rows live inside their chapters; built here as a chapter reads them.
    auto* npcRow = BattleConfig::generateByAmf(testing_support::amf(
        R"({"gid": 401, "charID": 1001, "charLv": 5, "isMain": 1, "sk1": 2001, "sk2": 0, "sk3": 2002,
            "skr1": 30, "skr2": 50, "skr3": 0})"));
    // Both slots have an id and a rate, so both give a skill. Level 27 / 10 is 2 in whole numbers,
    // and the gids are 402 + 0 and 402 + 1. The NPC's 5 / 10 would be 0, so its expected 1 shows
    // the lower limit.
    auto* soldierRow = BattleConfig::generateByAmf(testing_support::amf(
        R"({"gid": 402, "charID": 3001, "charLv": 27, "isMain": 0, "sk1": 2001, "skr1": 40, "sk2": 2002,
            "skr2": 10, "enermyAttackFactor": 1.5, "heroAttackFactor": 0.5})"));
    ASSERT_TRUE(npcRow && soldierRow);

    Hero* npc = Hero::create();
    ASSERT_TRUE(npc->initWithBattleHero(npcRow, 0));
    // Slot 2 has id 0 and slot 3 rate 0: only the first skill, level 5 / 10 -> 1, gid = row id + slot.
    EXPECT_EQ(skillLevels(npc), std::vector<int>({1}));
    EXPECT_EQ(skillGids(npc), std::vector<int>({401}));
    EXPECT_EQ(npc->getCurSide(), 1);
    EXPECT_FALSE(npc->getIsSoldier());
    EXPECT_EQ(npc->getNpcHeroConfig()->id, 1001);
    const int npcHp = configRow<PlayerHeroConfig>("PlayerHeroConfig", 1001)->getMaxHp(5);
    // Without this check the three comparisons below would also pass if the table lookup and the
    // hero both gave 0.
    EXPECT_GT(npcHp, 0);
    EXPECT_EQ(npc->getTotalHp(), npcHp);
    EXPECT_EQ(npc->getCurHp(), npcHp);
    EXPECT_EQ(npc->getMaxReHp(), npcHp);
    // An NPC hero's config id is not its charID: row 1001 reports 11. The soldier below reports
    // its charID, 3001, unchanged.
    EXPECT_EQ(npc->getConfigId(), 11);
    EXPECT_EQ(npc->getAttackAttributeType2(), 2);
    EXPECT_EQ(npc->getAttFrame3(), 14);
    EXPECT_EQ(npc->getAtt1Factor(), 1.0f) << "NPC heroes keep the kind multipliers at 1";
    // npcRow has no enermyAttackFactor, so the missing member reads 0 and replaces the 1 set at
    // construction.
    EXPECT_EQ(npc->getEnermyAttackFactor(), 0.0f) << "taken from the battle row";

    Hero* soldier = Hero::create();
    ASSERT_TRUE(soldier->initWithBattleHero(soldierRow, 0));
    EXPECT_EQ(skillLevels(soldier), std::vector<int>({2, 2}));
    EXPECT_EQ(skillGids(soldier), std::vector<int>({402, 403}));
    EXPECT_TRUE(soldier->getIsSoldier());
    EXPECT_EQ(soldier->getSoldierAtkType(), 0);
    EXPECT_EQ(soldier->getConfigId(), 3001);
    EXPECT_EQ(soldier->getFlyer(), 1);
    EXPECT_EQ(soldier->getHeroAttributeType(), 4);
    EXPECT_EQ(soldier->getAttackAttributeType1(), 4);
    EXPECT_EQ(soldier->getAttackAttributeType3(), 4);
    EXPECT_EQ(soldier->getBaseAttack1(), soldier->getBaseAttack3());
    EXPECT_EQ(soldier->getEnermyAttackFactor(), 1.5f);
    EXPECT_EQ(soldier->getHeroAttackFactor(), 0.5f);
}

// Covers the two enemy sources that do not come from a chapter. The boss takes its current HP from
// the caller while its total stays the table's 90000. A cave enemy starts at full HP.
TEST_F(HeroTest, GuildBossAndEndlessCaveRows) {
    auto* boss = configRow<GuildBossConfig>("GuildBossConfig", 5001);
    Hero* entered = Hero::create();
    ASSERT_TRUE(entered->initWithGuildBoss(boss, 0, 1234));
    EXPECT_EQ(entered->getTotalHp(), 90000);
    EXPECT_EQ(entered->getCurHp(), 1234);
    EXPECT_EQ(entered->getMaxReHp(), 1234) << "never healed above the HP it entered with";
    EXPECT_TRUE(entered->getSkillList()->empty()) << "all rates 0";
    EXPECT_TRUE(entered->canBeDamage(3)) << "mask 1 shares a bit with kind 3";
    EXPECT_TRUE(entered->canBeDamage(1));
    // The test is a bitwise one: 1 & 3 and 1 & 1 are non-zero, while 1 & 2 is 0, so kind 2 does no
    // damage.
    EXPECT_FALSE(entered->canBeDamage(2));

    // Row 1 is built from a boss but still counts as a soldier. Row 2's HP is worked out at its
    // charLv 12. Row 3 is refused, and the hero must then be left with 0 HP and no soldier flag.
    const struct {
        int row;
        bool built;
        int hp;
        bool soldier;
    } cases[] = {{1, true, 90000, true},
                 {2, true, configRow<SoldierConfig>("SoldierConfig", 3001)->getMaxHp(12), true},
                 {3, false, 0, false}};
    for (const auto& c : cases) {
        // A new hero for each row keeps values of an earlier row from making the refused one look
        // filled.
        Hero* hero = Hero::create();
        EXPECT_EQ(hero->initWithInifinite(configRow<InifiniteCave>("InifiniteCave", c.row)), c.built)
            << c.row;
        EXPECT_EQ(hero->getCurHp(), c.hp) << c.row;
        EXPECT_EQ(hero->getIsSoldier(), c.soldier) << c.row;
    }
    // A cave enemy's row keeps id -1, so its skills count from -1.
    Hero* caveSoldier = Hero::create();
    caveSoldier->initWithInifinite(configRow<InifiniteCave>("InifiniteCave", 2));
    EXPECT_EQ(skillGids(caveSoldier), std::vector<int>({-1}));
}

// Equipment is applied in the order weapon, armor, accessories, and a later item with a non-zero
// attribute overwrites an earlier one. For the first attack that gives 4 from the weapon, then 2
// from the accessories.
TEST_F(HeroTest, EquipmentAttributesReplaceOnlyWhenSetAndLaterItemsWin) {
    PlayerHero* owned = ownedHero();
    owned->weapon.reset(item(1));       // dAttr 4, sAttr 0
    owned->armor.reset(item(2));        // sAttr 3
    owned->accessories.reset(item(3));  // dAttr 2 wins over the weapon's 4
    Hero* hero = Hero::create();
    ASSERT_TRUE(hero->initWithPlayerHero(owned, 0, false));
    EXPECT_EQ(hero->getAttackAttributeType1(), 2);
    EXPECT_EQ(hero->getAttackAttributeType2(), 3);
    EXPECT_EQ(hero->getAttackAttributeType3(), 3) << "the hero row's mAttr";

    // The second hero wears the weapon alone, because on the first the armor's 3 already replaces
    // the second attribute and would hide what the weapon's 0 does.
    PlayerHero* plain = ownedHero();
    plain->weapon.reset(item(1));
    Hero* kept = Hero::create();
    kept->initWithPlayerHero(plain, 0, false);
    EXPECT_EQ(kept->getAttackAttributeType2(), 2) << "sAttr 0 leaves the hero row's ranged attribute";
    EXPECT_EQ(kept->getAtt1Factor(), 1.5f);
    // The hero refers to the very item the owned hero holds, not to a copy, so a change to that
    // item is seen through both.
    EXPECT_EQ(kept->getWeapon(), plain->weapon.get());
}

// The second argument of initWithPlayerHero is the side, and it decides where the skills come
// from. Side 0 uses the host player's set and side 1 uses the skills stored in the owned hero
// itself.
TEST_F(HeroTest, OwnedHeroSkillsBySide) {
    // The host's set has to exist before the hero is built, since the init call is what fills the
    // hero's skill list.
    hostPlayerWithSkills(2);
    PlayerHero* owned = ownedHero();
    Hero* own = Hero::create();
    own->initWithPlayerHero(owned, 0, false);
    EXPECT_EQ(skillGids(own), std::vector<int>({1, 2})) << "side 0: the host player's set";

    Hero* opponentWithout = Hero::create();
    opponentWithout->initWithPlayerHero(owned, 1, false);
    // A side 1 hero must not fall back to the host's two skills, and its list is empty rather than
    // null.
    EXPECT_TRUE(opponentWithout->getSkillList()->empty()) << "side 1 without own skills";

    engine::Array* ownSkills = engine::Array::create();
    Skill* skill = Skill::create();
    // 77 is not among the host's gids 1 and 2, so finding it proves that the list came from the
    // owned hero.
    skill->gid = 77;
    ownSkills->addObject(skill);
    owned->setOwnSkills(ownSkills);
    Hero* opponent = Hero::create();
    opponent->initWithPlayerHero(owned, 1, false);
    EXPECT_EQ(skillGids(opponent), std::vector<int>({77}));
}

// Current HP stays between 0 and the maximum whichever way it is changed. With a maximum of 300,
// 250 - 1000 stops at 0 and 0 + 1000 stops at 300.
TEST_F(HeroTest, HitPointsAndSkillPoints) {
    Hero* hero = record(0, 10, 100, 0, 300);
    hero->setCurHp(250);
    hero->changeCurHp(-1000);
    EXPECT_EQ(hero->getCurHp(), 0);
    hero->changeCurHp(1000);
    EXPECT_EQ(hero->getCurHp(), 300);

    hero->setCurHp(0);
    hero->setCurSp(40);
    // Reviving with 500 is cut to the maximum of 300 and also empties SP. The second call starts
    // from 250, where adding 100 would give 350 without the limit.
    hero->relive(500);
    EXPECT_EQ(hero->getCurHp(), 300);
    EXPECT_EQ(hero->getCurSp(), 0);
    hero->setCurHp(250);
    hero->relive(100);
    EXPECT_EQ(hero->getCurHp(), 300) << "a living hero is not healed above its maximum";

    // The recorded changes add up with their sign, -40 + 15 = -25, and leave current HP to
    // changeCurHp. initBeforeAttack starts the sum again from 0.
    hero->recodeHpChange(-40);
    hero->recodeHpChange(15);
    EXPECT_EQ(hero->getRecordedHpChange(), -25);
    hero->initBeforeAttack();
    EXPECT_EQ(hero->getRecordedHpChange(), 0);
    // The total and the healing limit are separate values. Both start at 300, and after these
    // calls they are 320 and 295.
    hero->changeTotalHp(20);
    hero->changeMaxReHp(-5);
    EXPECT_EQ(hero->getTotalHp(), 320);
    EXPECT_EQ(hero->getMaxReHp(), 295);
}

// A running fight whose two sides have the same three cards in the same order. That matters
// because a PlayData record names a queued card by its position, so the reader finds the right
// card only if its own views are in the writer's order.
class PlayDataTest : public HeroTest {
protected:
    void SetUp() override {
        HeroTest::SetUp();
        // The fight comes first because player() and enemy() give the views of its two sides. The
        // cards get gids 1, 2 and 3 and sit at positions 0, 1 and 2, which keeps the two ways of
        // naming a card apart.
        fight(record(0, 10, 100, 0, 1000, 100), record(1, 10, 100, 0, 1000, 100));
        for (HeroViewController* view : {player(), enemy()}) {
            for (int configId : {2001, 2002, 2003}) {
                Skill* card = Skill::create();
                card->configID = configId;
                card->gid = configId - 2000;
                view->addSkillView(RecordingSkillView::create(card));
            }
        }
    }

    // Gives the queue as config ids in playing order. The cast relies on SetUp having added
    // RecordingSkillView objects and nothing else.
    static std::vector<int> queuedIds(HeroViewController* view) {
        std::vector<int> ids;
        for (engine::Object* object : *view->getSkillQueue())
            ids.push_back(static_cast<RecordingSkillView*>(object)->getSkill()->configID);
        return ids;
    }
    // Kinds 1 to 5 are the balls and kind 6 is the combo count, so the last number of each
    // expected vector is the combo.
    static std::vector<int> counts(HeroViewController* view) {
        std::vector<int> out;
        for (int kind = 1; kind <= 6; ++kind) out.push_back(view->ballNum(kind));
        return out;
    }
};

TEST_F(PlayDataTest, RoundTripThroughTheCodec) {
    HeroViewController* mine = player();
    const int balls[] = {3, 0, 7, 2, 1};
    for (int kind = 1; kind <= 5; ++kind) mine->changeBallNum(kind, balls[kind - 1]);
    mine->changeBallNum(6, 4);
    mine->getHero()->setCurSp(55);
    // Queued with the later card first, so a record that sorted its skills or lost their order
    // would fail.
    mine->addSkill(static_cast<SkillActionView*>(mine->getSkillViews()->objectAtIndex(2)));
    mine->addSkill(static_cast<SkillActionView*>(mine->getSkillViews()->objectAtIndex(0)));

    auto data = std::make_shared<model::PlayData>();
    mine->getHero()->generatePlayData(mine, data);
    // The five counts come first and SP follows at index 5. The combo of 4 is not in this list: it
    // travels in a field of its own and comes back as the sixth count.
    EXPECT_EQ(*data->getBalls(), std::vector<int>({3, 0, 7, 2, 1, 55, 7}));
    EXPECT_EQ(*data->getSkills(), std::vector<int>({2, 0}));

    // Going through the encoded bytes gives the enemy a newly decoded object, so a field that the
    // codec drops shows up below as a missing value.
    auto out = CodecOutput::encode(data.get(), -1);
    auto received = CodecInput::decode<model::PlayData>(out->data, out->position, 0);
    ASSERT_NE(received, nullptr);
    HeroViewController* theirs = enemy();
    theirs->getHero()->changeByPlayData(received, theirs);
    EXPECT_EQ(counts(theirs), std::vector<int>({3, 0, 7, 2, 1, 4}));
    EXPECT_EQ(theirs->getHero()->getCurSp(), 55);
    EXPECT_EQ(queuedIds(theirs), std::vector<int>({2003, 2001}));
    EXPECT_EQ(theirs->queuedSkillCount, 2);
}

// Each case changes one part of the record: its length, its range or a null list. In the first
// case the skills are 1, 9 and -1 with three cards present, so only position 1, card 2002, is
// queued.
TEST_F(PlayDataTest, ShortNullAndOutOfRangeRecords) {
    using List = std::shared_ptr<std::vector<int>>;
    const struct {
        const char* what;
        List balls;
        List skills;
        int combo;
        std::vector<int> counts;
        int sp;
        std::vector<int> queued;
    } cases[] = {
        {"five entries: SP 0",
         std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3, 4, 5}),
         std::make_shared<std::vector<int>>(std::vector<int>{1, 9, -1}),
         2,
         {1, 2, 3, 4, 5, 2},
         0,
         {2002}},
        {"three entries: the rest count 0",
         std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3}),
         nullptr,
         0,
         {1, 2, 3, 0, 0, 0},
         0,
         {}},
        {"SP above the maximum is clamped",
         std::make_shared<std::vector<int>>(std::vector<int>{0, 0, 0, 0, 0, 999, 7}),
         nullptr,
         0,
         {0, 0, 0, 0, 0, 0},
         100,
         {}},
        {"negative SP and counts stay at 0",
         std::make_shared<std::vector<int>>(std::vector<int>{-4, -1, 0, 0, 0, -30}),
         nullptr,
         -3,
         {0, 0, 0, 0, 0, 0},
         0,
         {}},
    };
    for (const auto& c : cases) {
        // Counts and queue start empty and SP starts at 50, a value no case expects, so an
        // expected 0 or 100 must have been written by the record.
        enemy()->initRoundAttribute();
        enemy()->getSkillQueue()->removeAllObjects();
        enemy()->getHero()->setCurSp(50);
        auto data = std::make_shared<model::PlayData>();
        data->setBalls(c.balls);
        data->setSkills(c.skills);
        data->setCombo(c.combo);
        enemy()->getHero()->changeByPlayData(data, enemy());
        EXPECT_EQ(counts(enemy()), c.counts) << c.what;
        EXPECT_EQ(enemy()->getHero()->getCurSp(), c.sp) << c.what;
        EXPECT_EQ(queuedIds(enemy()), c.queued) << c.what;
    }

    // The capture starts after the loop, so the single expected line belongs to the record without
    // balls. SP is raised again because the last case left it at 0.
    testing_support::LogCapture log;
    enemy()->getHero()->setCurSp(50);
    enemy()->changeBallNum(1, 2);
    auto noBalls = std::make_shared<model::PlayData>();
    noBalls->setCombo(3);
    enemy()->getHero()->changeByPlayData(noBalls, enemy());
    EXPECT_EQ(enemy()->ballNum(1), 2) << "a record without balls changes nothing";
    EXPECT_EQ(enemy()->getHero()->getCurSp(), 50);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(PlayDataTest, JsonChangeRecordMovesCountsSpAndQueue) {
    player()->changeBallNum(2, 6);
    player()->changeBallNum(6, 3);
    player()->getHero()->setCurSp(42);
    player()->addSkill(static_cast<SkillActionView*>(player()->getSkillViews()->objectAtIndex(1)));
    Json::Value change(Json::objectValue);
    player()->getHero()->generateChangeDic(player(), change);
    EXPECT_EQ(change["ball2"].asInt(), 6);
    // In JSON the card is named by the number 2, its gid, although it sits at position 1. A
    // PlayData record would hold 1 for the same card.
    EXPECT_EQ(change["skillToUse"][0].asInt(), 2);

    enemy()->getHero()->changeByDic(change, enemy());
    EXPECT_EQ(counts(enemy()), std::vector<int>({0, 6, 0, 0, 0, 3}));
    EXPECT_EQ(enemy()->getHero()->getCurSp(), 42);
    EXPECT_EQ(queuedIds(enemy()), std::vector<int>({2002}));

    // Missing or non-numeric members read 0; 3.7 reads 3.
    enemy()->initRoundAttribute();
    // Only a real number counts: the string "5" reads 0 although it holds digits. SP falls from 42
    // to 0, because an unreadable member is taken as 0 and does not leave the old value in place.
    enemy()->getHero()->changeByDic(
        testing_support::parseJson(R"({"ball1": 3.7, "ball2": "5", "curSp": "x"})"), enemy());
    EXPECT_EQ(counts(enemy()), std::vector<int>({3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(enemy()->getHero()->getCurSp(), 0);
}

// Writes a hero, reads it back and writes it again. Equal dictionaries show that reading loses
// nothing that was written, and the getters below catch a value that was never written at all.
TEST_F(HeroTest, JsonFormRoundTrip) {
    hostPlayerWithSkills(2);
    PlayerHero* owned = ownedHero();
    owned->weapon.reset(item(1));
    owned->accessories.reset(item(3));
    Hero* hero = Hero::create();
    hero->initWithPlayerHero(owned, 0, false);
    // 37.9 tells truncation, 37, from rounding, 38.
    hero->setBaseAttack2(37.9f);
    hero->setCurHp(640);
    hero->setIsSoldier(true);
    Json::Value dic(Json::objectValue);
    hero->toDic(dic);
    EXPECT_EQ(dic["baseAttack2"].asInt(), 37) << "attacks are written truncated";
    // An empty slot writes no member, and reading such a dictionary gives a null armor again.
    EXPECT_FALSE(dic.isMember("armor"));

    Hero* back = Hero::createWithDic(dic);
    Json::Value again(Json::objectValue);
    back->toDic(again);
    EXPECT_EQ(again, dic);
    EXPECT_EQ(back->getCurHp(), 640);
    EXPECT_TRUE(back->getIsSoldier());
    EXPECT_EQ(skillGids(back), std::vector<int>({1, 2}));
    ASSERT_NE(back->getWeapon(), nullptr);
    EXPECT_EQ(back->getWeapon()->configID, 1);
    EXPECT_EQ(back->getArmor(), nullptr);
    EXPECT_EQ(back->getAccessories()->configID, 3);
}

// One dictionary feeds three types, so they must agree on every conversion. Fractions are cut
// towards zero, 3.7 to 3 and -2.9 to -2 where rounding down would give -3, and strings read 0 even
// when they hold a number.
TEST_F(HeroTest, OneJsonIntegerReaderForCardsAndRecords) {
    const Json::Value dic = testing_support::parseJson(R"({"gid": 3.7, "configID": "12", "level": -2.9,
        "totalHp": 3.7, "curSp": "5"})");
    Skill* skill = Skill::initWithDic(dic);
    Equipment* equipment = Equipment::initWithDic(dic);
    Hero* hero = Hero::createWithDic(dic);
    EXPECT_EQ(skill->gid, 3);
    EXPECT_EQ(equipment->gid, 3);
    EXPECT_EQ(skill->configID, 0);
    EXPECT_EQ(equipment->configID, 0);
    EXPECT_EQ(skill->level, -2);
    EXPECT_EQ(equipment->level, -2);
    EXPECT_EQ(hero->getTotalHp(), 3);
    EXPECT_EQ(hero->getCurSp(), 0);
}

}  // namespace
