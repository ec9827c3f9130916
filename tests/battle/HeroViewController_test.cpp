/*
 * Drives two HeroViewController fighters through damage, attribute, HP/SP and phase logic and
 * checks the numbers that come out, with no real stage on screen. Hero records come from the
 * fixture, fight() turns a pair of them into the player() and enemy() views, and ball counts set
 * on a view then decide what computerDamage and onGamePhase return. A phase hands back a tree of
 * HeroShowAction nodes, or null when there is nothing to show, and the tests search that tree by
 * node type. Attack phases only record HP changes on the Hero, so state left from one step reaches
 * the next unless it is reset. Many expectations compare floats exactly, so the order of
 * operations in the expected formulas matters.
 */
#include "battle/HeroViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HpValueObject.h"
#include "data/OnlinePKAlgoConfig.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "tests/support/FighterFixture.h"
#include "tests/support/LogCapture.h"

using testing_support::FighterFixture;

namespace {

// Adds two equipment rows and a few helpers to the shared fixture: one plants a special effect on
// a record, the others search an action tree.
class FighterTest : public FighterFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the tables below are loaded through the fixture it
        // prepares.
        FighterFixture::SetUp();
        // The effect values are percentages: 110 ends up on the hero as the factor "1.100000", as
        // the growth test below checks.
        loadTables(R"("EquipmentConfig": [
              {"gid": 6, "ctype": 1, "specialEffects": 6, "specialEffectsValue": 110, "maxLv": 50},
              {"gid": 7, "ctype": 3, "specialEffects": 7, "specialEffectsValue": 125, "maxLv": 50}])");
    }

    // Effects live in a dictionary keyed by the effect number in decimal, with the factor held as
    // text. The dictionary is created when the record has none; an existing one keeps its other
    // entries.
    static void giveEffect(Hero* hero, int effect, const char* value) {
        if (!hero->getSpecialEffects()) hero->setSpecialEffects(engine::Dictionary::create());
        hero->getSpecialEffects()->setObject(engine::String::create(value), std::to_string(effect));
    }
    // Descendants of a node by type, depth first.
    static void collect(HeroShowAction* node, int type, std::vector<HeroShowAction*>& out) {
        // The root itself is never tested against the type, only what hangs below it. A null root
        // or one without children leaves the output untouched.
        if (!node || !node->getChildren()) return;
        for (engine::Object* object : *node->getChildren()) {
            // The cast is unchecked, so it relies on the child arrays holding nothing but
            // HeroShowAction nodes.
            auto* item = static_cast<HeroShowAction*>(object);
            if (item->actionType == type) out.push_back(item);
            collect(item, type, out);
        }
    }
    static int countType(HeroShowAction* node, int type) {
        std::vector<HeroShowAction*> found;
        collect(node, type, found);
        return static_cast<int>(found.size());
    }
    // Gives the first match in the order of collect, a parent before its own children, or null
    // when there is none. Callers that dereference the result directly rely on a count checked
    // beforehand or on the phase having produced that node.
    static HeroShowAction* firstOfType(HeroShowAction* node, int type) {
        std::vector<HeroShowAction*> found;
        collect(node, type, found);
        return found.empty() ? nullptr : found.front();
    }
};

TEST_F(FighterTest, DamageModelCases) {
    // Attack 60 with four balls of the kind: ball term 1.05, attack 63 (less a float error); a base
    // defence of 40 defends 20, leaving 42 for melee and ranged, while magic (47.25) ignores it.
    fight(record(0, 10, 60.0f, 40.0f), record(1, 10, 60.0f, 40.0f));
    for (int kind = 1; kind <= 3; ++kind) player()->changeBallNum(kind, 4);
    EXPECT_EQ(player()->computerDamage(enemy(), 1), 42);
    EXPECT_EQ(player()->computerDamage(enemy(), 2), 42);
    EXPECT_EQ(player()->computerDamage(enemy(), 3), 47) << "magic: x3 / 4 and no defence";
    // The minimum is still 1 here; it is raised to 7 further down.
    EXPECT_EQ(player()->computerDamage(enemy(), 4), 1) << "another kind deals the minimum";

    // A soldier with atkType 0 subtracts defence from magic too; another atkType from nothing.
    player()->getHero()->setIsSoldier(true);
    // 47.25 less the defended 20 is 27.25, cut to 27.
    EXPECT_EQ(player()->computerDamage(enemy(), 3), 27);
    player()->getHero()->setSoldierAtkType(1);
    EXPECT_EQ(player()->computerDamage(enemy(), 1), 62);

    // Below the minimum, and a negative raw damage, give "minDamage".
    config()->minDamage = 7;
    // Back to a normal hero, or the melee hit would go on ignoring defence because of atkType 1
    // and give 62 instead of the minimum.
    player()->getHero()->setIsSoldier(false);
    enemy()->getHero()->setBaseDefence(1000.0f);
    EXPECT_EQ(player()->computerDamage(enemy(), 1), 7);
    enemy()->getHero()->setBaseDefence(124.0f);  // defence 62: raw just under 1
    EXPECT_EQ(player()->computerDamage(enemy(), 1), 7);
}

// The floor is a share of the target's max HP, drawn between the two configured fractions. With
// 1000 HP and fractions 0.1 and 0.2, a draw of 0 gives 100, and the top of the range stays below
// 200.
TEST_F(FighterTest, DamageFloorAgainstAPlayersHero) {
    config()->pminDamage1 = 0.1f;
    config()->pminDamage2 = 0.2f;
    EXPECT_EQ(HeroViewController::damageFloor(1000, 0.1f, 0.2f, 0.0f), 100.0f);
    // The largest float below 1, so the worst case for rounding: the result must not round up to
    // the excluded bound of 200.
    const float lastR = 1.0f - 1.0f / 16777216.0f;
    EXPECT_LT(HeroViewController::damageFloor(1000, 0.1f, 0.2f, lastR), 200.0f);
    EXPECT_LT(HeroViewController::damageFloorDraw(), 1.0f);

    // An attack of 10 is far too weak to reach a tenth of the target's HP by itself, so the damage
    // seen in the loop comes from the floor.
    Hero* npc = record(1, 10, 10.0f);
    npc->setNpcHeroConfig(configRow<PlayerHeroConfig>("PlayerHeroConfig", 1001));
    Hero* target = ownedRecord(0);
    fight(target, npc);
    enemy()->changeBallNum(1, 3);
    const int maxHp = target->getPlayerHero()->getMaxHP();
    // The floor is drawn at random on each call, so the range is sampled repeatedly rather than
    // checked once.
    for (int i = 0; i < 50; ++i) {
        const int dmg = enemy()->computerDamage(player(), 1);
        EXPECT_GE(dmg, maxHp / 10);
        EXPECT_LT(dmg, maxHp / 5);
    }
    // A soldier (no NPC hero row) gets no floor.
    npc->setNpcHeroConfig(nullptr);
    // Attack and balls are unchanged; removing the row is the sole difference, which ties the
    // floor to the NPC row.
    EXPECT_LT(enemy()->computerDamage(player(), 1), maxHp / 10);
}

TEST_F(FighterTest, AttributeFactorsAndEquipmentEffects) {
    fight(record(0, 10), record(1, 80));
    Hero* defender = enemy()->getHero();
    defender->setHeroAttributeType(2);
    enemy()->initRoundAttribute();
    EXPECT_EQ(player()->getAttributeFactor(1, enemy(), 1), 1.5f) << "1 counters 2";
    // The cap sits on the defender and lowers the counter factor from 1.5 to 1.2.
    enemy()->counterDamageCap = 1.2f;
    EXPECT_EQ(player()->getAttributeFactor(1, enemy(), 1), 1.2f);
    EXPECT_EQ(player()->getAttributeFactor(2, enemy(), 1), 0.67f) << "same attribute";
    EXPECT_EQ(player()->getAttributeFactor(3, enemy(), 1), 1.0f);
    EXPECT_EQ(player()->getAttributeFactor(0, enemy(), 2), 1.0f);

    // The pending list boosts the defender once, with the well-formed entries only.
    enemy()->counterBoostList = "0,2;3,1.5;7,9;1,2,3;2";
    player()->getAttributeFactor(1, enemy(), 1);
    EXPECT_EQ(enemy()->attackFactor, 2.0f);
    EXPECT_EQ(enemy()->attackFactor3, 1.5f);
    EXPECT_EQ(enemy()->attackFactor1, 1.0f);
    // Emptying the list is what keeps a later counter from applying the boost again.
    EXPECT_TRUE(enemy()->counterBoostList.empty());

    // Effects by the level gap of the holder's opponent: player 10, enemy 80.
    Hero* holder = player()->getHero();
    // The gap is 80 - 10 = 70 levels at 0.01 each, so 0.7. Effect 10 subtracts it and effect 11
    // adds it, each within its own limit, while effect 3 ignores levels and simply multiplies.
    giveEffect(holder, 10, "1.000000");
    giveEffect(holder, 11, "1.500000");
    giveEffect(holder, 3, "0.500000");
    EXPECT_EQ(player()->specialSkillEffect(10, player(), 1.0f), 0.5f) << "1.0 - 0.7 stops at 0.5";
    EXPECT_EQ(player()->specialSkillEffect(11, player(), 10.0f), 20.0f) << "1.5 + 0.7 stops at 2";
    EXPECT_EQ(player()->specialSkillEffect(3, player(), 10.0f), 5.0f);
    EXPECT_EQ(player()->specialSkillEffect(12, player(), 10.0f), 10.0f) << "no entry";
    giveEffect(defender, 10, "1.000000");
    EXPECT_EQ(enemy()->specialSkillEffect(10, enemy(), 8.0f), 8.0f) << "the higher level is not reduced";
    giveEffect(defender, 2, "1.100000");
    // A cap of 0 means no cap: the factor below comes back as 1.1, not 0.
    enemy()->counterDamageCap = 0.0f;
    EXPECT_EQ(player()->getAttributeFactor(1, enemy(), 1), 1.1f) << "effect 2 replaces the counter factor";
}

TEST_F(FighterTest, CountsTimesAndCounters) {
    fight(record(0), record(1));
    player()->changeBallNum(3, 4);
    // 4 - 10 would be -6; the count stops at 0.
    player()->changeBallNum(3, -10);
    EXPECT_EQ(player()->ballNum(3), 0);
    // The 5 added to kind 7 must not reach the combo, which reads the 2 added to kind 6.
    player()->changeBallNum(7, 5);
    player()->changeBallNum(6, 2);
    EXPECT_EQ(player()->getCombo(), 2);

    // More agility shortens the time, from 1.5 with none down to a floor of 0.1 however large the
    // value.
    player()->getHero()->setBaseAgility(100000);
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(player()->ballDisTime(kind), 0.1f) << kind;
    player()->getHero()->setBaseAgility(0);
    EXPECT_EQ(player()->ballDisTime(2), 1.5f);
    config()->ballDisFactor = 0.0f;
    // Agility has to be non-zero here: 0 already gave 1.5 above and would not show how the zero
    // divisor is handled.
    player()->getHero()->setBaseAgility(50);
    EXPECT_EQ(player()->ballDisTime(2), 1.5f) << "a 0 divisor makes the quotient 0";

    // The counter allows two calls to yield a ball kind; the third finds it used up and gets 0.
    // The kind follows the hero's CType, 5 giving 1 and 3 giving 3.
    player()->typeBallCount = 2;
    player()->getHero()->setCType(5);
    EXPECT_EQ(player()->getTypeBall(), 1);
    player()->getHero()->setCType(3);
    EXPECT_EQ(player()->getTypeBall(), 3);
    EXPECT_EQ(player()->getTypeBall(), 0);

    Hero* flyer = enemy()->getHero();
    flyer->setFlyer(1);
    EXPECT_TRUE(player()->hasAttributeKeZhi(0, enemy(), 2)) << "ranged counters a flyer";
    EXPECT_FALSE(player()->hasAttributeKeZhi(0, enemy(), 1));
    // Attack kind 1 is used for these two, so the flyer rule cannot help and the attribute pair
    // alone decides: 4 counters 3, while 3 against 3 does not.
    flyer->setHeroAttributeType(3);
    EXPECT_TRUE(player()->hasAttributeKeZhi(4, enemy(), 1));
    EXPECT_FALSE(player()->hasAttributeKeZhi(3, enemy(), 1));
}

// Results are cut to int, so a tiny rounding difference moves them by a whole point. The double
// versions stand beside the calls to prove that the chosen inputs do tell the two precisions
// apart: 62 against 63, 9 against 8, 116 against 117. Inputs where both agree would make the test
// meaningless.
TEST_F(FighterTest, SinglePrecisionInTheWrittenOrder) {
    // Each integer differs from the same formula evaluated in double.
    fight(record(0, 10, 60.0f), record(1));
    player()->changeBallNum(1, 4);
    EXPECT_EQ(player()->computerDamage(enemy(), 1), 62);
    EXPECT_EQ(static_cast<int>(((0 * 0.1 + 1.0) + (4 - 3.0) * 0.05) * 60.0 * 2.0 / 2.0), 63);

    player()->comboFactor = 1.2f;
    player()->getHero()->setDexterity(150);
    EXPECT_EQ(player()->spGet(3), 9);
    EXPECT_EQ(static_cast<int>(3 * 1.2 * (150 * 1.0 + 100.0) / 200.0 * 1.0 * 2.0), 8);

    player()->getHero()->setBaseAgility(90);
    player()->agilityFactor = 1.3f;
    EXPECT_EQ(player()->curAgiValue(), 116);
    EXPECT_EQ(static_cast<int>(90 * 1.3), 117);
}

TEST_F(FighterTest, ViewHpAndSpOperations) {
    // The arguments after the level are attack, defence, HP and SP, so this fighter has 300 HP and
    // an SP limit of 50.
    fight(record(0, 10, 100, 0, 300, 50), record(1));
    Hero* hero = player()->getHero();
    hero->setCurHp(250);
    hero->setMaxReHp(280);
    // 280 - 250 leaves room for 30 of the 100.
    EXPECT_EQ(player()->addCurHp(100)->getValue(), 30) << "never past maxReHp";
    EXPECT_EQ(player()->addCurHp(-5)->getValue(), 0);
    EXPECT_EQ(hero->getCurHp(), 250) << "recorded only";
    HpValueObject* loss = player()->descCurHp(40);
    EXPECT_EQ(loss->getType(), HpValueObject::kLoss);
    EXPECT_EQ(hero->getRecordedHpChange(), 30 - 40);
    EXPECT_EQ(hero->getCurHp(), 250);

    // Unlike the plain calls above, the XiXue variants change the current HP at once, and report
    // what was really moved.
    EXPECT_EQ(player()->descCurHpForXiXue(1000)->getValue(), 250) << "the real change";
    EXPECT_EQ(hero->getCurHp(), 0);
    EXPECT_EQ(player()->addCurHpForXiXue(500)->getValue(), 280);
    EXPECT_EQ(hero->getCurHp(), 280);

    EXPECT_EQ(player()->changeCurSp(80)->getValue(), 50);
    EXPECT_EQ(hero->getCurSp(), 50);
    EXPECT_EQ(player()->descCurSp(70)->getValue(), 50);
    EXPECT_EQ(hero->getCurSp(), 0);
    EXPECT_EQ(player()->addCurSp(-3)->getValue(), 0);
    // One entry per add, desc or change call above, including the two whose value was 0.
    EXPECT_EQ(player()->getHpValues()->count(), 8u);
    player()->initRoundAttribute();
    EXPECT_TRUE(player()->getHpValues()->empty());
}

// Three views are built in turn on one record, the last as a clone. If the effects were applied
// per view, a base of 1000 HP would go 1100, 1210 and on; it has to stay at 1100.
TEST_F(FighterTest, GrowthEffectsApplyOncePerRecord) {
    PlayerHero* owned = ownedHero();
    owned->weapon.reset(item(6));
    owned->accessories.reset(item(7));
    Hero* hero = Hero::create();
    hero->initWithPlayerHero(owned, 0, false);
    // The base values are read before any view exists, as creating the first one already scales
    // the record.
    const int baseHp = hero->getTotalHp();
    const int baseSp = hero->getTotalSp();
    for (int view = 0; view < 3; ++view) {
        engine::Retained<HeroViewController> fighter(HeroViewController::createWithHero(hero, view == 2));
        EXPECT_EQ(hero->getTotalHp(), static_cast<int>(1.1f * static_cast<float>(baseHp))) << view;
        EXPECT_EQ(hero->getCurHp(), hero->getTotalHp()) << "at full health HP follows";
        EXPECT_EQ(hero->getTotalSp(), static_cast<int>(1.25f * static_cast<float>(baseSp))) << view;
        EXPECT_EQ(hero->getMaxReHp(), hero->getCurHp());
    }
    ASSERT_NE(hero->getSpecialEffects()->stringForKey("6"), nullptr);
    EXPECT_EQ(hero->getSpecialEffects()->stringForKey("6")->getString(), "1.100000");
}

TEST_F(FighterTest, SetUpWithoutAStage) {
    // Capturing starts before the fighters are built so that messages logged during their set-up
    // are caught.
    testing_support::LogCapture log;
    fight(record(0), record(1));
    EXPECT_EQ(player()->getFrameRate(), HeroViewController::kDefaultFrameRate);
    EXPECT_EQ(player()->getStage(), nullptr);
    EXPECT_EQ(player()->getHeroTag(), "heroTag.7.0");
    EXPECT_EQ(player()->getHeroPosition(), engine::Point(77, 309));
    EXPECT_EQ(enemy()->getHeroPosition(), engine::Point(243, 309));
    engine::Retained<HeroViewController> clone(HeroViewController::createWithHero(enemy()->getHero(), true));
    // The clone stands 30 to the right of the original enemy at 243.
    EXPECT_EQ(clone->getHeroPosition(), engine::Point(273, 309));
    EXPECT_FALSE(log.lines().empty());
}

// --- phase events ---

TEST_F(FighterTest, AttackAndDefenceUp) {
    fight(record(0), record(1));
    // Phase 21 needs balls of kind 4 and phase 31 balls of kind 5; without them there is no node
    // to play.
    EXPECT_EQ(player()->onGamePhase(21, 1), nullptr);
    EXPECT_EQ(player()->onGamePhase(31, 1), nullptr);
    EXPECT_EQ(player()->onGamePhase(70, 1), nullptr);
    player()->changeBallNum(4, 10);
    player()->changeBallNum(5, 1);
    HeroShowAction* up = player()->onGamePhase(21, 1);
    ASSERT_NE(up, nullptr);
    // Ten balls at 0.01 each give 1.1. The formula repeats the operations in float and in the same
    // order because the comparison is exact.
    const float d = (0 * 0.1f * 1.0f + 1.0f) + 10 * 0.01f;
    EXPECT_EQ(player()->attackFactor, d);
    EXPECT_EQ(up->actionType, kShowAttributeChange);
    EXPECT_EQ(up->attribute, 0);
    EXPECT_EQ(up->operation, kOptAdd);
    EXPECT_TRUE(up->showNumbers);
    HeroShowAction* def = player()->onGamePhase(31, 1);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->attribute, 4);
    EXPECT_EQ(player()->defenceFactor, 1.0f + 1 * 0.01f);
    enemy()->changeBallNum(4, 1);
    EXPECT_FALSE(enemy()->onGamePhase(21, 1)->showNumbers) << "only the player's side shows numbers";

    // Building the nodes has not touched the panel; playing one does. Only the attack node is
    // started, so the defence gain is absent, and 1.1 is shown as 10.
    up->startAction();
    EXPECT_EQ(context.panel, std::vector<std::string>({"addAttack(10)"}));
}

// Phases 42, 52 and 62 are the melee, ranged and magic attacks, and the second argument is the
// pass within the round.
TEST_F(FighterTest, AttackPhases) {
    fight(record(0, 10, 100.0f), record(1, 10, 0.0f));
    EXPECT_EQ(player()->onGamePhase(42, 1), nullptr) << "no melee balls";
    player()->changeBallNum(1, 5);
    player()->changeBallNum(2, 5);
    player()->changeBallNum(3, 5);
    player()->canAttack3 = false;
    EXPECT_EQ(player()->onGamePhase(62, 1), nullptr) << "magic switched off";

    HeroShowAction* hit = player()->onGamePhase(42, 1);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->actionType, kShowCombined);
    EXPECT_TRUE(hit->isAttackActionByHero(player()));
    EXPECT_EQ(countType(hit, kShowAttributeChange), 1);
    const int damage = player()->computerDamage(enemy(), 1);
    EXPECT_EQ(hit->getHpChangeValue(), -damage);
    // The loss is kept on the defender as a negative recorded change until it is applied.
    EXPECT_EQ(enemy()->getHero()->getRecordedHpChange(), -damage);
    EXPECT_EQ(enemy()->getHero()->getCurHp(), 1000) << "recorded, not applied";
    HeroShowAction* change = firstOfType(hit, kShowAttributeChange);
    EXPECT_EQ(change->hpSource, 1);
    EXPECT_TRUE(change->showNumbers);
    ASSERT_NE(change->getParent(), nullptr) << "played with the be-attacked node";
    EXPECT_EQ(change->getParent()->delay, 12.0f / HeroViewController::kDefaultFrameRate);

    // Immune kinds take nothing.
    enemy()->getHero()->setAttackImmunity(2);
    // Clears the recorded change, which still holds the melee loss from above.
    enemy()->getHero()->initBeforeAttack();
    EXPECT_EQ(player()->onGamePhase(52, 1)->getHpChangeValue(), 0);
    enemy()->getHero()->setAttackImmunity(0);

    // A dodge bit for the second pass's ranged slot dodges only that attack.
    enemy()->dodgeMask = 1 << (3 + 2 - 1);
    enemy()->getHero()->initBeforeAttack();
    HeroShowAction* dodged = player()->onGamePhase(52, 2);
    EXPECT_EQ(countType(dodged, kShowDodge), 1);
    EXPECT_EQ(countType(dodged, kShowBeAttack), 1);
    EXPECT_EQ(firstOfType(dodged, kShowDodge)->delay, 12.0f / HeroViewController::kDefaultFrameRate);
    // Read before the next two attacks, which do land and turn the recorded change negative.
    EXPECT_EQ(enemy()->getHero()->getRecordedHpChange(), 0);
    EXPECT_EQ(countType(player()->onGamePhase(52, 1), kShowDodge), 0);
    EXPECT_EQ(countType(player()->onGamePhase(42, 2), kShowDodge), 0);
    EXPECT_LT(enemy()->getHero()->getRecordedHpChange(), 0);

    // A critical bit multiplies the hit by "baojiFactor1" and adds the label.
    enemy()->dodgeMask = 0;
    // Same slot numbering as the dodge mask: bit 0 is the first pass's melee attack.
    player()->criticalMask = 1;
    enemy()->getHero()->initBeforeAttack();
    HeroShowAction* critical = player()->onGamePhase(42, 1);
    EXPECT_EQ(countType(critical, kShowCritical), 1);
    EXPECT_EQ(critical->getHpChangeValue(), -static_cast<int>(static_cast<float>(damage) * 1.5f));
    // The critical bit is still set, but a factor of 1 would change nothing, so no label is shown.
    config()->baojiFactor1 = 1.0f;
    EXPECT_EQ(countType(player()->onGamePhase(42, 1), kShowCritical), 0);
}

TEST_F(FighterTest, ReflectionAndSpDrainAnswerAHit) {
    Hero* attacker = record(0, 10, 100.0f);
    Hero* defender = record(1, 10, 0.0f);
    fight(attacker, defender);
    // The views rebuild the effects from the worn items; these stand for worn ones.
    giveEffect(defender, 1, "0.500000");
    giveEffect(attacker, 9, "0.200000");
    player()->changeBallNum(3, 5);
    player()->changeBallNum(1, 5);
    HeroShowAction* magic = player()->onGamePhase(62, 1);
    const int damage = player()->computerDamage(enemy(), 3);
    // The reflection is a loss on the attacker (source 10 for magic), the drain an SP gain.
    EXPECT_EQ(countType(magic, kShowAttributeChange), 3);
    engine::Array* own = engine::Array::create();
    // Filtered to the attacker, the list holds just the reflected loss, as a positive amount,
    // while the recorded change is negative. Both shares are cut to int: a damage of 101 would
    // reflect 50 and drain 20.
    magic->getHpChangeList(own, player());
    ASSERT_EQ(own->count(), 1u);
    EXPECT_EQ(static_cast<HpValueObject*>(own->objectAtIndex(0))->getValue(),
              static_cast<int>(0.5f * damage));
    EXPECT_EQ(attacker->getCurSp(), static_cast<int>(0.2f * damage));
    EXPECT_EQ(attacker->getRecordedHpChange(), -static_cast<int>(0.5f * damage));

    HeroShowAction* melee = player()->onGamePhase(42, 1);
    EXPECT_EQ(countType(melee, kShowAttributeChange), 2) << "no drain for melee";
}

TEST_F(FighterTest, OnlinePvpAdjustsTheAttack) {
    fight(record(0, 10, 60.0f), record(1));
    player()->changeBallNum(1, 4);
    // Taken before the online mode is set, as the baseline the adjustments multiply.
    const float chapter = player()->getMyAttackValue(1);
    context.fightMode = 1;
    context.matchMode = 2;
    EXPECT_EQ(player()->getMyAttackValue(1), chapter * config()->pkAdjustment)
        << "not the tower: pkAdjustment";
    context.matchMode = 0;
    context.towerFloor = 3;
    EXPECT_EQ(player()->getMyAttackValue(1), chapter * OnlinePKAlgoConfig::getCurFloorAdj(3))
        << "tower floor";
    // Kind 5 is not an attack, so it has no attack value for an adjustment to scale.
    EXPECT_EQ(player()->getMyAttackValue(5), 0.0f);
}

TEST_F(FighterTest, TheBoardCreditsAFighterView) {
    fight(record(0), record(1));
    makeBattle(11);
    battle->setPlayerFighter(player());
    dropIn(30.0f);
    // The sole run of three or more, across or down, is the five 2s in the last string, so one
    // match of kind 2 must be credited: five balls and a combo of 1.
    setBoard({"123451", "345123", "512345", "234512", "222224"});
    step(1, frameDt);
    battle->check();
    // The counts are read once the match has played out and the battle has moved on to refilling.
    ASSERT_TRUE(stepUntilStatus(kStatusRefill, 600));
    EXPECT_EQ(player()->ballNum(2), 5);
    EXPECT_EQ(player()->getCombo(), 1);
    dropBattle();
}

TEST_F(FighterTest, SameSeedSameAnswers) {
    // With a real range between the fractions, the damage depends on random draws, which gives the
    // seed something to decide.
    config()->pminDamage1 = 0.1f;
    config()->pminDamage2 = 0.2f;
    auto run = [this] {
        // Seeding comes first and the records and views are rebuilt in each run, so neither
        // earlier draws nor leftover fighter state can carry over.
        engine::Random::shared().seed(kSeed);
        Hero* npc = record(1, 10, 10.0f);
        npc->setNpcHeroConfig(configRow<PlayerHeroConfig>("PlayerHeroConfig", 1001));
        fight(ownedRecord(0), npc);
        enemy()->changeBallNum(1, 3);
        enemy()->changeBallNum(2, 3);
        std::vector<std::string> out;
        // Kinds 1 and 2 both have balls, so these phases return a node. Repeating 42 checks that
        // the sequence of draws repeats too, not just the first one.
        for (int phase : {42, 52, 42}) {
            HeroShowAction* node = enemy()->onGamePhase(phase, 1);
            out.push_back(node->logActionInfo(0) + " " + std::to_string(node->getHpChangeValue()));
        }
        return out;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(run(), first);
}

}  // namespace
