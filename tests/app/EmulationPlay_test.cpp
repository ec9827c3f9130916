/*
 * Plays through chests, team changes, fights and enhancement by sending the screens' actions and
 * checking both the answer and the player's state afterwards. Each section has its own fixture on
 * top of the shared world, which adds the config rows it needs and small builders for argument
 * lists. Cards are named by gid, and a gid of 0 means an empty place. Fights take two steps: a
 * start hands out a key, and the completion must bring that key back. Many tests send several
 * requests in a row, so expected balances carry over from one to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/EnhancementCost.h"
#include "tests/app/EmulationWorld.h"
#include "util/CustomerRandom.h"

namespace {

using namespace emulation_test;

// Returns -1 when the list is null or has no child array, so that a missing list cannot pass for
// an empty one, which gives 0.
int count(OrnASObject* list) {
    engine::Array* children = list ? list->getChildren() : nullptr;
    return children ? static_cast<int>(children->count()) : -1;
}

// ---- Chests ----

class EmulationChests : public EmulationWorld {
protected:
    // The three numbers after the row are the prices per card in money, gold and guild points. Row
    // 1 costs 300 money, row 12 costs 100 gold with 10 guild points, and row 62 costs nothing.
    void SetUp() override {
        EmulationWorld::SetUp();
        chest(1, 300, 0, 0);
        chest(12, 0, 100, 10);
        chest(62, 0, 0, 0);
        player_->money = 10000;
    }
};

TEST_F(EmulationChests, NineCardsCostTheFlatPriceAndOtherCountsPayPerCard) {
    // Nine cards cost a flat 2500, not 9*300 = 2700. Ten cards go back to the price per card and
    // cost 3000, more than the flat price plus one card would suggest.
    Caller& nine = send("ShopAction.buyGacha", ints({1, 9}));
    ASSERT_TRUE(nine.object);
    EXPECT_EQ(player_->money, 10000 - 2500);
    EXPECT_EQ(count(nine.at("gainEquipments")), 9);
    EXPECT_EQ(count(nine.at("gainSkills")), 0);
    EXPECT_EQ(nine.intAt("itemType"), 0);
    EXPECT_EQ(player_->equipments->count(), 9u);
    // Row 1 draws weapons only.
    for (engine::Object* card : *player_->equipments) EXPECT_EQ(static_cast<Equipment*>(card)->configID, 101);

    Caller& ten = send("ShopAction.buyGacha", ints({1, 10}));
    ASSERT_TRUE(ten.object);
    EXPECT_EQ(player_->money, 10000 - 2500 - 3000);
    EXPECT_EQ(player_->tutoStage, 26);

    // Row 12 draws skills and charges two currencies at once: two cards take 200 gold and 20 guild
    // points, while money is left alone.
    Caller& skills = send("ShopAction.buyGacha", ints({12, 2}));
    ASSERT_TRUE(skills.object);
    EXPECT_EQ(skills.intAt("itemType"), 1);
    EXPECT_EQ(count(skills.at("gainSkills")), 2);
    EXPECT_EQ(player_->gold, 1000 - 200);
    EXPECT_EQ(player_->gpoint, 100 - 20);
}

TEST_F(EmulationChests, TheTutorialChestGivesItsCardWhateverRowIsAsked) {
    // An unfinished tutorial at stage 1 is what triggers the fixed card. Row 12 would otherwise
    // draw skills, yet three copies of the same equipment arrive, so only the requested count is
    // honoured.
    player_->tutoFinish = false;
    player_->tutoStage = 1;
    Caller& draw = send("ShopAction.buyGacha", ints({12, 3}));
    ASSERT_TRUE(draw.object);
    EXPECT_EQ(player_->tutoStage, 4);
    ASSERT_EQ(player_->equipments->count(), 3u);
    for (engine::Object* card : *player_->equipments)
        EXPECT_EQ(static_cast<Equipment*>(card)->configID, 13013);
}

TEST_F(EmulationChests, RefusedDrawsChangeNeitherCurrencyNorTutorialStage) {
    player_->tutoFinish = false;
    // Stage 2 is still inside the tutorial but gets no fixed card, so the normal prices apply and
    // a wrongly advanced stage would be noticeable.
    player_->tutoStage = 2;
    // One below the 300 that a single card of row 1 costs. The gold and guild point values below
    // are likewise one short of the price for two cards.
    player_->money = 299;
    expectShortage("ShopAction.buyGacha", ints({1, 1}), "Not enough money", "money");
    player_->gold = 199;
    expectShortage("ShopAction.buyGacha", ints({12, 2}), "Not enough gold", "gold");
    // Gold is restored so that guild points are the only currency lacking.
    player_->gold = 1000;
    player_->gpoint = 19;
    expectShortage("ShopAction.buyGacha", ints({12, 2}), "Not enough guild points", "guild points");

    // Plenty of money again, so the cases below are turned down for their arguments and not for
    // the price.
    player_->money = 10000;
    struct Case {
        const char* what;
        OrnASObject* arguments;
    };
    const Case cases[] = {
        {"no cards", ints({1, 0})},      {"negative cards", ints({1, -1})}, {"more than ten", ints({1, 11})},
        {"a missing row", ints({7, 1})}, {"no count", ints({1})},
    };
    for (const Case& c : cases) expectRefused("ShopAction.buyGacha", c.arguments, c.what);
    // A row whose kind has no cards in the tables.
    chest(53, 10, 0, 0);
    // Removing this row leaves the chest with nothing to draw. The 10 money it costs is covered,
    // so the empty pool is the only reason to refuse.
    static_cast<engine::Dictionary*>(registry_->objectForKey("EquipmentConfig"))->removeObjectForKey("103");
    expectRefused("ShopAction.buyGacha", ints({53, 1}), "an empty pool");
}

// ---- Team ----

class EmulationTeam : public EmulationWorld {
protected:
    // The screens' arguments: extras, hero, weapon, armour, accessory, skill sets, skill index.
    static OrnASObject* change(const std::string& extras, int hero, int weapon, int armour, int accessory,
                               const std::string& skillInfo = "x", int skillIndex = 0) {
        OrnASObject* list = withText(args(), extras);
        // The innermost call appends first, so the order reads from the inside out: hero, weapon,
        // armour, accessory, then the skill sets. Changing the nesting would move arguments to
        // other positions.
        withText(withInt(withInt(withInt(withInt(list, hero), weapon), armour), accessory), skillInfo);
        return withInt(list, skillIndex);
    }
};

// Starts with five loose cards and one worn weapon, replaces the weapon, then sends a second
// change built on the result of the first.
TEST_F(EmulationTeam, AValidChangeSeatsTheCardsAndPlacesTheExtras) {
    addEquipment(1, 101);
    addEquipment(2, 102);
    addEquipment(3, 103);
    addEquipment(4, 101);
    addEquipment(5, 102);
    wear(hero_->weapon, addEquipment(6, 101));
    player_->tutoFinish = false;
    ASSERT_TRUE(
        send("HeroAction.changeSkillAndEquipmentNew", change("4,0,5", 1, 1, 2, 3, "1,2,0,0,0,0,0,0,0", 2))
            .object);

    EXPECT_EQ(hero_->weapon->gid, 1);
    EXPECT_EQ(hero_->armor->gid, 2);
    EXPECT_EQ(hero_->accessories->gid, 3);
    ASSERT_EQ(hero_->equipments->count(), 2u);
    EXPECT_EQ(hero_->equipments->at<Equipment>(0)->gid, 4);
    // `extPosition` is the place in the extras text counted from 1. In "4,0,5" card 4 gets 1 and
    // card 5 gets 3; the 0 leaves a gap and adds no entry to the hero's list.
    EXPECT_EQ(hero_->equipments->at<Equipment>(0)->extPosition, 1);
    EXPECT_EQ(hero_->equipments->at<Equipment>(1)->gid, 5);
    EXPECT_EQ(hero_->equipments->at<Equipment>(1)->extPosition, 3);
    // The old weapon went back into the bag, which holds nothing worn.
    ASSERT_EQ(player_->equipments->count(), 1u);
    EXPECT_EQ(player_->equipments->at<Equipment>(0)->gid, 6);
    EXPECT_EQ(player_->skillInfo, "1,2,0,0,0,0,0,0,0");
    EXPECT_EQ(hero_->skillIndex, 2);
    EXPECT_EQ(player_->tutoStage, 5);

    // Cards the hero already wears may be seated again.
    ASSERT_TRUE(send("HeroAction.changeSkillAndEquipmentNew", change("", 1, 4, 0, 0)).object);
    EXPECT_EQ(hero_->weapon->gid, 4);
    EXPECT_EQ(hero_->armor.get(), nullptr);
    EXPECT_EQ(hero_->equipments->count(), 0u);
    EXPECT_EQ(player_->equipments->count(), 5u);
}

TEST_F(EmulationTeam, ConflictingOrMisfittingCardsRefuseTheWholeChange) {
    addEquipment(1, 101);
    addEquipment(2, 102);
    addEquipment(3, 103);
    PlayerHero* other = addHero(2);
    // Card 7 exists but is worn by hero 2, so asking for it on hero 1 tests ownership and not a
    // missing gid.
    wear(other->weapon, addEquipment(7, 101));
    struct Case {
        const char* what;
        OrnASObject* arguments;
    };
    // Each entry breaks one rule and is otherwise a plausible change. The unknown extra comes
    // after a 0, so an allowed gap must not end the check of the extras text.
    const Case cases[] = {
        {"a gid given twice", change("1", 1, 1, 0, 0)},
        {"armour also as extra", change("2", 1, 0, 2, 0)},
        {"a card of another hero", change("", 1, 7, 0, 0)},
        {"armour in the weapon place", change("", 1, 2, 0, 0)},
        {"a weapon as accessory", change("", 1, 0, 0, 1)},
        {"an unknown card", change("", 1, 99, 0, 0)},
        {"an unknown extra", change("0,98", 1, 0, 0, 0)},
        {"an unknown hero", change("", 9, 1, 0, 0)},
        {"missing the skill index",
         withText(withInt(withInt(withInt(withInt(withText(args(), ""), 1), 1), 0), 0), "x")},
    };
    for (const Case& c : cases) expectRefused("HeroAction.changeSkillAndEquipmentNew", c.arguments, c.what);
}

// ---- Fights ----

class EmulationFights : public EmulationWorld {
protected:
    // Gives area 1 a fresh chapter list holding just chapters 11 and 12, so that clearing both
    // completes the area. Each costs 5 stamina.
    void SetUp() override {
        EmulationWorld::SetUp();
        area_ = row<AreaConfig>("AreaConfig", 1);
        area_->chapters.reset(engine::Array::create());
        first_ = chapter(11, 5);
        second_ = chapter(12, 5);
    }
    // Builds a chapter with three battles that each pay 10 coins and 5 experience, and adds it to
    // the area. Battle ids are chapter*10 plus the index, so chapter 11 has 110 to 112 and chapter
    // 12 has 120 to 122. The returned pointer is borrowed; the area's list keeps the chapter.
    ChapterConfig* chapter(int id, int needSta) {
        auto* made = new ChapterConfig();
        made->autorelease();
        made->id = id;
        made->areaID = 1;
        made->needSta = needSta;
        made->battles.reset(engine::Array::create());
        for (int i = 0; i < 3; ++i) {
            auto* battle = new BattleConfig();
            battle->autorelease();
            battle->id = id * 10 + i;
            battle->gainCoin = 10;
            battle->gainExp = 5;
            made->battles->addObject(battle);
        }
        area_->chapters->addObject(made);
        return made;
    }
    // Returns the key from the answer, or an empty string if the start was refused, so a failed
    // start shows up as a refused completion in the calling test.
    std::string start(int chapterId) {
        Caller& started = send("FightAction.fightStart", ints({1, chapterId}));
        return started.object ? started.object->getStringValue() : std::string();
    }
    // The result is 1 for a win and -1 for a loss. The two zeros and the log text only fill the
    // remaining arguments.
    OrnASObject* completion(const std::string& key, int result) {
        return withText(withInt(withInt(withInt(withText(args(), key), result), 0), 0), "log");
    }

    AreaConfig* area_ = nullptr;
    ChapterConfig* first_ = nullptr;
    ChapterConfig* second_ = nullptr;
};

TEST_F(EmulationFights, AStartSpendsStaminaAndHandsOutTheKeyOfItsWindow) {
    ASSERT_EQ(hero_->stamine(), 20);
    const std::string key = start(11);
    // The key is the current time in whole seconds, milliseconds divided by 1000 and cut off. The
    // comparison holds as long as the clock stays within the second in which the fight started.
    EXPECT_EQ(key, std::to_string(static_cast<int64_t>(GameData::getInstance()->now() / 1000.0)));
    EXPECT_EQ(hero_->stamine(), 15);

    // The first start left 15 stamina, so a need of 16 is one too many.
    first_->needSta = 16;
    expectRefused("FightAction.fightStart", ints({1, 11}), "too little stamina");
    expectRefused("FightAction.fightStart", ints({1, 13}), "a missing chapter");
    expectRefused("FightAction.fightStart", ints({2, 11}), "a missing area");
}

TEST_F(EmulationFights, AFirstClearDropsACardPerBattleAndPaysTheBattles) {
    const std::string key = start(11);
    Caller& done = send("FightAction.fightCompleted", completion(key, 1));
    ASSERT_TRUE(done.object);
    EXPECT_EQ(done.intAt("curChapterId"), 11);
    EXPECT_EQ(done.intAt("fightTimes"), 0);
    // List "0" holds the equipment gained and list "1" the skills. Three battles give one card
    // each, and all three are equipment here.
    EXPECT_EQ(count(done.at("gains")->valueForKey("0")), 3);
    EXPECT_EQ(count(done.at("gains")->valueForKey("1")), 0);
    EXPECT_EQ(player_->equipments->count(), 3u);
    // Three battles at 10 coins give 30, and at 5 experience give 15. Both amounts must appear in
    // the answer and on the player and hero.
    EXPECT_EQ(done.intAt("gainGold"), 30);
    EXPECT_EQ(player_->gold, 1030);
    EXPECT_EQ(done.intAt("gainExp"), 15);
    EXPECT_EQ(hero_->exp, 15);
    EXPECT_EQ(done.intAt("chapterStars"), 1);
    EXPECT_EQ(first_->getStat(), 1);
    // While the area is unfinished the cleared chapter is listed in `fMiss`. Clearing chapter 12
    // as well empties that text and puts the area's id, 1, into `fMissSet`.
    EXPECT_EQ(player_->fMiss, "11");

    // The second chapter completes the area.
    ASSERT_TRUE(send("FightAction.fightCompleted", completion(start(12), 1)).object);
    EXPECT_EQ(player_->fMiss, "");
    EXPECT_EQ(player_->fMissSet, "1");
}

TEST_F(EmulationFights, ACompletionCountsOncePerStartWithItsKey) {
    const std::string key = start(11);
    // The refused attempts come first on purpose: they must not use up the key, because the same
    // key has to succeed straight afterwards.
    expectRefused("FightAction.fightCompleted", completion(key + "0", 1), "another key");
    expectRefused("FightAction.fightCompleted", withText(args(), key), "no result");
    ASSERT_TRUE(send("FightAction.fightCompleted", completion(key, 1)).object);
    expectRefused("FightAction.fightCompleted", completion(key, 1), "a second completion");
    // After the successful completion no key is outstanding, and an empty text must not match that
    // state.
    expectRefused("FightAction.fightCompleted", completion("", 1), "an empty key with none outstanding");
}

TEST_F(EmulationFights, ALostFightRepliesTheChapterAndChangesNothing) {
    const std::string key = start(11);
    // Taken after the start, so the stamina already spent is part of the snapshot and any later
    // difference would come from the lost fight.
    const std::string before = encoding(player_.get());
    Caller& lost = send("FightAction.fightCompleted", completion(key, -1));
    ASSERT_TRUE(lost.object);
    EXPECT_EQ(lost.intAt("curChapterId"), 11);
    EXPECT_EQ(lost.intAt("fightTimes"), 0);
    EXPECT_TRUE(lost.at("player"));
    EXPECT_FALSE(lost.at("gains"));
    EXPECT_EQ(encoding(player_.get()), before);
}

TEST_F(EmulationFights, StarsAreNeverLoweredAndTheTutorialWinsThree) {
    // Records two stars beforehand. The one-star win is reported as 1 in the answer, but the
    // stored value keeps the higher 2.
    player_->AddBattleStars(11, 2);
    Caller& won = send("FightAction.fightCompleted", completion(start(11), 1));
    EXPECT_EQ(won.intAt("chapterStars"), 1);
    EXPECT_EQ(first_->getStat(), 2);

    player_->tutoFinish = false;
    // Stage 5 with the tutorial unfinished is the state in which a win closes the tutorial and
    // moves the stage to 6.
    player_->tutoStage = 5;
    Caller& tutorial = send("FightAction.fightCompleted", completion(start(11), 1));
    EXPECT_EQ(tutorial.intAt("chapterStars"), 1);  // the tutorial ends with this win
    EXPECT_TRUE(player_->tutoFinish);
    EXPECT_EQ(player_->tutoStage, 6);
}

TEST_F(EmulationFights, ARollOfExactlyOneDropsNothing) {
    // A window whose first roll is the generator's largest output.
    uint32_t window = 1700000;
    // Searches for a second that, used as the seed, gives 32767 on the first draw. The start time
    // is fixed, so every run finds the same second.
    for (;; ++window) {
        CustomerRandom random;
        random.seed = window;
        if (random.rand_int() == 32767) break;
    }
    // The wall clock is in milliseconds. Adding 500 puts it in the middle of the chosen second, so
    // cutting off the fraction gives exactly `window`, and a small advance does not reach the next
    // second.
    clock().setWallStart(static_cast<double>(window) * 1000.0 + 500.0);
    const std::string key = start(11);
    // The rest of the test means nothing unless the fight really started in the chosen second, so
    // a mismatch ends it here.
    ASSERT_EQ(key, std::to_string(window));
    Caller& done = send("FightAction.fightCompleted", completion(key, 1));
    ASSERT_TRUE(done.object);
    // The first battle's roll fails; the other two drop.
    EXPECT_EQ(count(done.at("gains")->valueForKey("0")), 2);
}

// ---- Enhancement ----

class EmulationEnhancement : public EmulationWorld {
protected:
    void SetUp() override {
        EmulationWorld::SetUp();
        // 100 experience per level, for skills and in every rarity's column for equipment.
        for (int level = 1; level <= 20; ++level) {
            auto* sheet = row<EquipExpSheetConfig>("EquipExpSheetConfig", level);
            sheet->maxExp.reset(engine::Array::create());
            for (int column = 0; column < 5; ++column) sheet->maxExp->addObject(engine::Integer::create(100));
            // Skills only get rows for levels 1 to 10, while equipment has 20.
            if (level <= 10) row<SkillExpSheetConfig>("SkillExpSheetConfig", level)->maxExp = 100;
        }
    }
    // The first five arguments are fixed: target, item, item count, flag and experience. The
    // material gids follow from index 5 on, so leaving out an earlier number would turn a gid into
    // something else.
    OrnASObject* composite(int target, std::initializer_list<int> materials, int item = 0, int count = 0,
                           int flag = 0, int exp = 0) {
        OrnASObject* list = ints({target, item, count, flag, exp});
        for (int gid : materials) withInt(list, gid);
        return list;
    }
};

// Compares the gold actually taken with `enhancementCost` for the same level and number of
// materials, so the previewed price and the charge cannot drift apart.
TEST_F(EmulationEnhancement, EquipmentIsChargedThePricePreviewed) {
    struct Case {
        int level;
        std::initializer_list<int> materials;
        int cost;
    };
    // The lists share no gid, because each successful run destroys its materials.
    const Case cases[] = {{10, {2}, 320}, {10, {3, 4, 5}, 950}, {1, {6}, 100}};
    Equipment* target = addEquipment(1, 101, 10);
    for (int gid = 2; gid <= 6; ++gid) addEquipment(gid, 102);
    player_->gold = 5000;
    for (const Case& c : cases) {
        // Set by hand for each case, because the price depends on the target's level. The last
        // case leaves it at 1, which the level-up check below relies on.
        target->level = c.level;
        const int gold = player_->gold;
        const int combines = player_->combineTimes;
        ASSERT_EQ(enhancementCost(EnhancementKind::Equipment, c.level, static_cast<int>(c.materials.size())),
                  c.cost);
        Caller& done = send("EquipmentAction.compositeEquipment", composite(1, c.materials, 0, 0, 0, 7));
        ASSERT_TRUE(done.object) << c.cost;
        EXPECT_EQ(player_->gold, gold - c.cost);
        EXPECT_EQ(player_->combineTimes, combines + 1);
        EXPECT_EQ(done.at("item")->valueForKey("gid")->getIntValue(), 1);
        EXPECT_EQ(done.intAt("levelUp"), 0);
        for (int gid : c.materials) EXPECT_EQ(player_->getEquipById(gid), nullptr) << gid;
    }
    // Three runs of 7 experience. The sum stays under the 100 needed for a level, which is why
    // `levelUp` is 0 each time.
    EXPECT_EQ(target->exp, 21);
    EXPECT_EQ(player_->equipments->count(), 1u);

    addEquipment(7, 102);
    // 21 + 180 = 201 experience at 100 per level pays for two levels, from 1 to 3.
    Caller& up = send("EquipmentAction.compositeEquipment", composite(1, {7}, 0, 0, 0, 180));
    EXPECT_EQ(up.intAt("levelUp"), 2);
    EXPECT_EQ(target->level, 3);
}

TEST_F(EmulationEnhancement, AWornTargetStaysOnItsHero) {
    Equipment* target = addEquipment(1, 101, 1);
    wear(hero_->weapon, target);
    addEquipment(2, 102);
    ASSERT_TRUE(send("EquipmentAction.compositeEquipment", composite(1, {2})).object);
    EXPECT_EQ(hero_->weapon.get(), target);
    // Only the material was in the bag. The target is worn, and enhancing it must not put it back
    // there.
    EXPECT_EQ(player_->equipments->count(), 0u);
}

TEST_F(EmulationEnhancement, EquipmentMaterialsMustBeFreeDistinctCards) {
    addEquipment(1, 101, 10);
    addEquipment(2, 102);
    addEquipment(3, 102)->isProtection = 1;
    wear(hero_->armor, addEquipment(4, 102));
    // Two pieces of item 5 are held, so the case with a count of -1 is refused for the count and
    // not for lack of the item.
    player_->items->setObject(engine::Integer::create(2), "5");
    struct Case {
        const char* what;
        OrnASObject* arguments;
    };
    // The last entry stops after four numbers, so the experience argument is absent instead of
    // zero.
    const Case cases[] = {
        {"the target as material", composite(1, {1})},
        {"a material twice", composite(1, {2, 2})},
        {"a protected material", composite(1, {2, 3})},
        {"a worn material", composite(1, {4})},
        {"an unknown material", composite(1, {77})},
        {"an unknown target", composite(9, {2})},
        {"a negative item count", composite(1, {2}, 5, -1, 1)},
        {"negative experience", composite(1, {2}, 0, 0, 0, -4)},
        {"no experience", ints({1, 0, 0, 0})},
    };
    for (const Case& c : cases) expectRefused("EquipmentAction.compositeEquipment", c.arguments, c.what);
    // One short of the 320 charged for a level 10 target with one material.
    player_->gold = 319;
    expectShortage("EquipmentAction.compositeEquipment", composite(1, {2}), "Not enough gold", "gold");
}

TEST_F(EmulationEnhancement, ItemsAreSpentOnlyWhenHeld) {
    addEquipment(1, 101, 1);
    addEquipment(2, 102);
    addEquipment(3, 102);
    player_->items->setObject(engine::Integer::create(2), "5");
    // Three pieces are asked for but two are held. The enhancement still goes through and the
    // count stays at 2; the next request asks for exactly two and brings it to 0.
    ASSERT_TRUE(send("EquipmentAction.compositeEquipment", composite(1, {2}, 5, 3, 1)).object);
    EXPECT_EQ(player_->getItemCountByKey("5"), 2);
    ASSERT_TRUE(send("EquipmentAction.compositeEquipment", composite(1, {3}, 5, 2, 2)).object);
    EXPECT_EQ(player_->getItemCountByKey("5"), 0);
}

TEST_F(EmulationEnhancement, SkillsCostLevelTimesCoinTimesMaterials) {
    Skill* target = addSkill(1, 201, 7);
    addSkill(2, 202);
    addSkill(3, 202);
    addSkill(4, 201);
    // Level 7 with two materials costs 700, so the rate is 50 per level and material. That leaves
    // 300 of the starting 1000 gold.
    ASSERT_EQ(enhancementCost(EnhancementKind::Skill, 7, 2), 700);
    Caller& done = send("SkillAction.compositeSkill", composite(1, {2, 3}, 0, 0, 0, 4));
    ASSERT_TRUE(done.object);
    EXPECT_EQ(player_->gold, 300);
    EXPECT_EQ(target->exp, 4);
    // The enhanced card moves to the end of the list.
    ASSERT_EQ(player_->skills->count(), 2u);
    // The target was added first, so finding it at index 1, behind the untouched card 4, shows
    // that it was moved.
    EXPECT_EQ(player_->skills->objectAtIndex(1), target);

    addSkill(5, 201)->isProtection = 1;
    addSkill(6, 201);
    player_->skillInfo = "6,0,0,0,0,0,0,0,0";
    struct Case {
        const char* what;
        OrnASObject* arguments;
    };
    const Case cases[] = {
        {"the target as material", composite(1, {1})}, {"a material twice", composite(1, {4, 4})},
        {"a protected material", composite(1, {5})},   {"a material in a skill set", composite(1, {6})},
        {"an unknown material", composite(1, {77})},   {"an unknown target", composite(9, {4})},
    };
    for (const Case& c : cases) expectRefused("SkillAction.compositeSkill", c.arguments, c.what);
    // One material at level 7 costs 350, and only 300 gold is left from the first enhancement.
    expectShortage("SkillAction.compositeSkill", composite(1, {4}), "Not enough gold", "gold");
}

TEST_F(EmulationEnhancement, ASkillAtTheLastSheetRowIsChargedAndKeepsItsLevel) {
    auto* sheet = dynamic_cast<engine::Dictionary*>(registry_->objectForKey("SkillExpSheetConfig"));
    ASSERT_NE(sheet, nullptr);
    // Dropping rows 5 to 10 makes row 4 the last one, so the target at level 4 has no next row to
    // move to.
    for (int level = 5; level <= 10; ++level) sheet->removeObjectForKey(level);
    Skill* target = addSkill(1, 201, 4);
    addSkill(2, 202);
    const int cost = enhancementCost(EnhancementKind::Skill, 4, 1);
    // With a price of 0 the gold check below would pass without any charge being made.
    ASSERT_GT(cost, 0);
    Caller& done = send("SkillAction.compositeSkill", composite(1, {2}, 0, 0, 0, 30));
    ASSERT_TRUE(done.object);
    EXPECT_EQ(player_->gold, 1000 - cost);
    EXPECT_EQ(target->level, 4);
    EXPECT_EQ(target->exp, 30) << "with no row 5 the experience waits";
    EXPECT_EQ(player_->getSkillById(2), nullptr) << "the material is spent";
}

}  // namespace
