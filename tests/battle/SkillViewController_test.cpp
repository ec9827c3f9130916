/*
 * Releases single skills by event number and checks the factors, HP, SP and ball counts they
 * change, together with the tree of action nodes they return. Most effects are checked straight
 * after the release, without stepping; tests that depend on time or animation start the nodes and
 * step. A release on the same fight builds on the one before it, because factors multiply, so
 * tests that need a clean start call withRows again. HP losses are read from the hero's record,
 * which initBeforeAttack empties first.
 */
#include "battle/SkillViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroViewController.h"
#include "data/Numbers.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "data/SystemConfig.h"
#include "tests/battle/SkillFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/QFPPLayer.h"

namespace battle_test {
namespace {

class Skills : public SkillFixture {};

// Writes the counts that conditions and damage read, so no drag is needed. It replaces the old
// counts and leaves ball4 and ball5 alone.
void setBalls(HeroViewController* view, int melee, int ranged, int magic) {
    view->ball1 = melee;
    view->ball2 = ranged;
    view->ball3 = magic;
}

// --- start and release ---

TEST_F(Skills, ASkillWithoutEffectCodesNeverStartsAndOnlyLeavesTheQueue) {
    withRows({row(2001, {}, {})});
    EXPECT_FALSE(icon(0)->skillCanBeStart(41));
    // The skill cannot start, but it was queued, so the answer holds the icon's leaving and
    // nothing else.
    HeroShowAction* answer = release(icon(0), 41);
    ASSERT_NE(answer, nullptr) << "the queued skill's icon still leaves";
    EXPECT_EQ(countType(answer, kShowSkillIconRelease), 1);
    EXPECT_EQ(countType(answer, kShowSkillStart), 0);
    EXPECT_FALSE(icon(0)->activated);
    EXPECT_TRUE(playerView->getSkillQueue()->empty());
    // Not queued and unable to start: nothing at all.
    EXPECT_EQ(icon(0)->onGamePhase(41, 1), nullptr);
}

// One question to skillCanBeStart1: may this code start at this event with these ball counts?
struct ConditionCase {
    int code;
    int event;
    int melee, ranged, magic;
    bool expected;
};

TEST_F(Skills, StartConditionsFollowTheCategoryTable) {
    // The code is passed to skillCanBeStart1 with each question, so the row's own 1110 plays no
    // part. Its value 0.3 does: the HP check of category 8 below reads it.
    withRows({row(2001, {"1110"}, {"0.3,0"})});
    // The rows show how event and balls combine. For 1120 the events 42, 52 and 62 ask for melee,
    // ranged and magic balls, and 41 is refused even with all three. For 1720 the events 41, 51
    // and 61 ask for the same three kinds. In 1122 the last digit names the kind instead, so one
    // ranged ball is enough at 41.
    const ConditionCase cases[] = {
        {1110, 41, 0, 0, 0, true},  {1130, 41, 0, 0, 0, true},  {1160, 41, 0, 0, 0, true},
        {1170, 41, 5, 5, 5, false}, {1122, 41, 0, 1, 0, true},  {1122, 41, 1, 0, 1, false},
        {1120, 42, 1, 0, 0, true},  {1120, 52, 1, 0, 0, false}, {1120, 52, 0, 1, 0, true},
        {1120, 62, 0, 0, 1, true},  {1120, 41, 1, 1, 1, false}, {1124, 42, 9, 9, 9, false},
        {1210, 41, 0, 0, 0, true},  {1220, 41, 0, 0, 0, false}, {1340, 41, 0, 0, 0, true},
        {1400, 43, 1, 0, 0, true},  {1400, 42, 1, 0, 0, false}, {1403, 41, 0, 0, 2, true},
        {1720, 41, 0, 3, 3, false}, {1720, 41, 2, 0, 0, true},  {1720, 51, 0, 2, 0, true},
        {1720, 61, 0, 0, 0, false}, {1850, 41, 0, 0, 0, true},  {1830, 52, 0, 1, 0, true},
        {1830, 42, 0, 1, 0, false}, {1840, 41, 0, 0, 0, true},  {1010, 41, 5, 5, 5, false},
    };
    for (const ConditionCase& c : cases) {
        setBalls(playerView.get(), c.melee, c.ranged, c.magic);
        EXPECT_EQ(icon(0)->skillCanBeStart1(c.event, c.code), c.expected) << c.code << " at " << c.event;
    }
    // Category 8: c 1 reads the opponent's HP against the first value, c 2 the levels, c 4 the attribute.
    Hero* foe = enemyView->getHero();
    // The limit is 1500 x 0.3 = 450 HP and counts as reached, so 450 starts the skill and 451 does
    // not.
    foe->setCurHp(450);
    EXPECT_TRUE(icon(0)->skillCanBeStart1(41, 1810));
    foe->setCurHp(451);
    EXPECT_FALSE(icon(0)->skillCanBeStart1(41, 1810));
    EXPECT_FALSE(icon(0)->skillCanBeStart1(41, 1820)) << "equal levels";
    foe->setLevel(11);
    EXPECT_TRUE(icon(0)->skillCanBeStart1(41, 1820));
    // The last digit names the attribute asked for: 1843 matches the foe's 3 and 1842 does not.
    enemyView->attribute = 3;
    EXPECT_TRUE(icon(0)->skillCanBeStart1(41, 1843));
    EXPECT_FALSE(icon(0)->skillCanBeStart1(41, 1842));
}

TEST_F(Skills, ASkillReleasedAt41And51ActsAtBothAndLeavesTheQueueAtTheFirst) {
    withRows({row(2001, {"1110"}, {"1.5,0"}, {"41", "51"})});
    HeroShowAction* first = release(icon(0), 41);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(countType(first, kShowSkillIconRelease), 1);
    EXPECT_EQ(countType(first, kShowSkillStart), 1);
    EXPECT_TRUE(playerView->getSkillQueue()->empty());
    EXPECT_FLOAT_EQ(playerView->attackFactor, 1.5f);
    // Asked directly and not through release, which would queue the skill again and so hide that
    // it left the queue at 41.
    HeroShowAction* second = icon(0)->onGamePhase(51, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(countType(second, kShowSkillIconRelease), 0) << "only the first event takes it off the queue";
    EXPECT_EQ(countType(second, kShowSkillStart), 1);
    // The second release multiplies the factor the first one left: 1.5 x 1.5 = 2.25.
    EXPECT_FLOAT_EQ(playerView->attackFactor, 2.25f);
    EXPECT_EQ(icon(0)->onGamePhase(61, 1), nullptr);
}

TEST_F(Skills, ThePlayersIconShowsOnThePanelUnlessRoundReleaseAndNeedHeroDelaysTheWorkTenFrames) {
    withRows({row(2001, {"1110"}, {"1.2,0"}, {"41"}, "\"needHero\": 1"),
              row(2002, {"1110"}, {"1.2,0"}, {"70"}), row(2005, {"1110"}, {"1.2,0"})});
    HeroShowAction* normal = release(icon(0), 41);
    ASSERT_NE(normal, nullptr);
    // Index 0 is the root, so index 1 is its first child, where the icon's node is expected.
    HeroShowAction* iconNode = nodes(normal)[1];
    ASSERT_EQ(iconNode->actionType, kShowSkillIconRelease);
    EXPECT_TRUE(iconNode->showNumbers);
    EXPECT_EQ(countType(normal, kShowUseSkill), 1);
    HeroShowAction* work = nullptr;
    // Picks the first combined node below the root: once work is set, later matches leave it as it
    // is. The root is skipped because it is a combined node too.
    for (HeroShowAction* node : nodes(normal))
        if (node->actionType == kShowCombined && node != normal) work = work ? work : node;
    ASSERT_NE(work, nullptr);
    // The wait is ten of the fighter's frames, turned into seconds by its frame rate.
    EXPECT_FLOAT_EQ(work->delay, 10.0f / playerView->getFrameRate());

    // A skill released at 70 still has its icon node, but without the panel display and without a
    // use-skill node.
    HeroShowAction* roundRelease = release(icon(1), 70);
    ASSERT_NE(roundRelease, nullptr);
    EXPECT_FALSE(nodes(roundRelease)[1]->showNumbers);
    EXPECT_EQ(countType(roundRelease, kShowUseSkill), 0);
    HeroShowAction* enemys = release(enemySkill(), 41);
    ASSERT_NE(enemys, nullptr);
    EXPECT_FALSE(nodes(enemys)[1]->showNumbers) << "only the player's skills reach the panel";
}

// --- against table enemies ---

TEST_F(Skills, ATableEnemysSpDrainTakesThePlayersSpAndGivesItNoneWhileOnlineBothChange) {
    // The value 0.1 is a share of the victim's total SP, not of what it has left: 100 x 0.1 = 10,
    // so 60 falls to 50.
    withRows({row(2005, {"1320"}, {"0.1,0"})});
    playerView->getHero()->setCurSp(60);
    enemyView->getHero()->setCurSp(30);
    HeroShowAction* drain = release(enemySkill(), 41);
    ASSERT_NE(drain, nullptr);
    EXPECT_EQ(playerView->getHero()->getCurSp(), 50) << "the player's total 100 x 0.1";
    EXPECT_EQ(enemyView->getHero()->getCurSp(), 30);
    HeroShowAction* shownLoss = attributeNode(drain, kAttrSp);
    ASSERT_NE(shownLoss, nullptr);
    EXPECT_FLOAT_EQ(shownLoss->value, 10.0f);

    // The same fight goes on online, so the numbers start from the first drain: the player falls
    // from 50 to 40 and the enemy now gains the 10, from 30 to 40.
    GameData::getInstance()->fightMode = 1;
    release(enemySkill(), 41);
    EXPECT_EQ(playerView->getHero()->getCurSp(), 40);
    EXPECT_EQ(enemyView->getHero()->getCurSp(), 40);
}

TEST_F(Skills, AgainstATableEnemyBallAndOtherEffectsBecomeAgilityAndDexterityChanges) {
    withRows(
        {row(2001, {"2510"}, {"3,0"}), row(2005, {"1610"}, {"1.5,0"})},
        "\"skillAtkAgiUp\": 0.3, \"skillAtkDexUp\": 0.4, \"skillAtkAgiUp1\": 0.1, \"skillAtkDexUp1\": 0.2");
    // Kept to show that the ball change, which is replaced here, leaves the board as it was.
    const std::vector<std::string> board = boardRows();
    HeroShowAction* slow = release(icon(0), 41);
    // The members ending in 1 lower a foe's factors: agility becomes 0.9 x 0.8 = 0.72 and
    // dexterity 0.8 x 0.8 = 0.64.
    EXPECT_FLOAT_EQ(enemyView->agilityFactor, (1.0f - 0.1f) * 0.8f);
    EXPECT_FLOAT_EQ(enemyView->dexterityFactor, (1.0f - 0.2f) * 0.8f);
    HeroShowAction* agility = attributeNode(slow, kAttrAgility);
    ASSERT_NE(agility, nullptr);
    EXPECT_EQ(agility->operation, kOptDesc);
    ASSERT_NE(attributeNode(slow, kAttrDexterity), nullptr);
    EXPECT_EQ(countType(slow, kShowBallChange), 0);
    EXPECT_EQ(boardRows(), board);

    // The enemy's own "other" effect on itself raises both instead of its SP factor.
    HeroShowAction* quick = release(enemySkill(), 41);
    // Raising uses the members without the 1 and multiplies what the first skill left: 0.72 x 1.3
    // = 0.936 for agility and 0.64 x 1.4 = 0.896 for dexterity.
    EXPECT_FLOAT_EQ(enemyView->agilityFactor, (1.0f - 0.1f) * 0.8f * 1.3f);
    EXPECT_FLOAT_EQ(enemyView->dexterityFactor, (1.0f - 0.2f) * 0.8f * 1.4f);
    EXPECT_FLOAT_EQ(enemyView->spFactor, 1.0f);
    EXPECT_EQ(attributeNode(quick, kAttrAgility)->operation, kOptAdd);

    // Online the opponent is no table enemy: its factors stay and the ball change does nothing there.
    GameData::getInstance()->fightMode = 1;
    // Compared with the value just before and not with 1, because both earlier releases still show
    // in the factor.
    const float before = enemyView->agilityFactor;
    release(icon(0), 41);
    EXPECT_FLOAT_EQ(enemyView->agilityFactor, before);
    EXPECT_EQ(boardRows(), board);
}

TEST_F(Skills, AnEnemysBallChangeAimedAtThePlayerChangesThePlayersBoard) {
    // The last two digits are the old and the new kind, so 2521 turns two balls of kind 2 into
    // kind 1.
    withRows({row(2005, {"2521"}, {"2,0"})});
    setBoard({"111222", "333444", "555111", "222333", "444555"});
    battle->setMoveTimeLeft(30.0f);
    HeroShowAction* answer = release(enemySkill(), 41);
    EXPECT_EQ(countType(answer, kShowBallChange), 2);
    // One sound serves the whole change, however many balls it takes.
    EXPECT_EQ(countType(answer, kShowSound), 1);
    for (HeroShowAction* node : nodes(answer)) {
        if (node->actionType != kShowBallChange) continue;
        // The balls still have their old kind here, since the nodes have not been played; argB
        // carries the kind they are to become.
        EXPECT_EQ(node->ball->kind, 2);
        EXPECT_EQ(node->argB, 1);
    }
}

TEST_F(Skills, AnEnemysSpecialTypeSixOnItsOwnFighterDoesNothing) {
    withRows({row(2005, {"1906"}, {"1,0", "5,0"})});
    // Online the enemy is no table enemy, so the replacement by agility and dexterity changes
    // cannot be the reason why nothing happens.
    GameData::getInstance()->fightMode = 1;
    const std::vector<std::string> board = boardRows();
    HeroShowAction* answer = release(enemySkill(), 41);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(countType(answer, kShowStatus), 0);
    EXPECT_EQ(countType(answer, kShowBallDis), 0);
    EXPECT_EQ(boardRows(), board);
    EXPECT_TRUE(battle->recycledBalls()->empty());
}

// --- effect categories ---

struct EffectCase {
    // The code is also the trace name of its case, so a failure says which row it belongs to.
    const char* code;
    const char* value;
    // Used twice: as the row's release time and as the event asked for, so the skill is always
    // due.
    int event;
    int melee, ranged, magic;
    int side;  // whose field changes: 0 the player's, 1 the enemy's
    // Reads the checked field from the fighter that side names, after the release. Whole counts
    // are turned into float so that one comparison fits all rows.
    std::function<float(const HeroViewController&)> read;
    float expected;
    // A value-change node is looked up by attribute and must belong to the changed fighter. Other
    // node types are only counted, and their rows carry -1 as the attribute.
    int nodeType;
    int nodeAttribute;  // for value-change nodes
};

TEST_F(Skills, EachCategoryChangesItsFactorOrCountAndMakesItsNode) {
    using V = const HeroViewController&;
    // A first digit of 2 aims at the foe, as in 2210, whose change is read on the enemy's side.
    // 1117 leaves attackFactor at 1 and still makes its node. 1630 drops the fraction, so 2.5
    // counts as 2 balls. 1311 takes 50 of the foe's 1500 HP, which leaves 1450.
    const EffectCase cases[] = {
        {"1110", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.attackFactor; }, 1.5f, kShowAttributeChange, 0},
        {"1112", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.attackFactor2; }, 1.5f, kShowAttributeChange, 2},
        {"1117", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.attackFactor; }, 1.0f, kShowAttributeChange, 0},
        {"1137", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.attackFactor3; }, 1.5f, kShowAttributeChange, 7},
        {"1160", "1.2,0", 41, 0, 0, 0, 0, [](V v) { return v.attributeFactor4; }, 1.2f, kShowAttributeChange,
         17},
        {"1163", "1.2,0", 41, 0, 0, 0, 0, [](V v) { return v.attributeFactor3; }, 1.2f, kShowAttributeChange,
         20},
        {"2210", "0.5,0", 41, 0, 0, 0, 1, [](V v) { return v.defenceFactor; }, 0.5f, kShowAttributeChange, 4},
        {"1230", "1.3,0", 41, 0, 0, 0, 0, [](V v) { return v.agilityFactor; }, 1.3f, kShowAttributeChange,
         14},
        {"1240", "1.3,0", 41, 0, 0, 0, 0, [](V v) { return v.dexterityFactor; }, 1.3f, kShowAttributeChange,
         15},
        {"1610", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.spFactor; }, 1.5f, kShowAttributeChange, 8},
        {"1620", "2,0", 41, 0, 0, 0, 0, [](V v) { return v.comboFactor; }, 2.0f, kShowAttributeChange, 9},
        {"1630", "2.5,0", 41, 0, 0, 0, 0, [](V v) { return float(v.typeBallCount); }, 2.0f,
         kShowAttributeChange, 16},
        {"1650", "0.7,0", 41, 0, 0, 0, 0, [](V v) { return v.counterDamageCap; }, 0.7f, kShowAttributeChange,
         11},
        {"1670", "1.4,0", 41, 0, 0, 0, 0, [](V v) { return v.agilityFactor; }, 1.4f, kShowAttributeChange, 6},
        {"1680", "0.5,0", 41, 0, 0, 0, 0, [](V v) { return v.grayValue; }, 0.0f, kShowAttributeChange, 13},
        {"1721", "1.5,0", 41, 2, 0, 0, 0, [](V v) { return v.attackFactor1; }, 1.5f, kShowAttackAttribute,
         -1},
        {"1720", "1.5,0", 41, 2, 0, 0, 0, [](V v) { return float(v.attackAttribute3); }, 2.0f,
         kShowAttackAttribute, -1},
        {"1853", "1.5,0", 41, 0, 0, 0, 0, [](V v) { return v.attackFactor3; }, 1.5f * (1 + 0.0f + 0.0f),
         kShowAttributeChange, 3},
        {"1411", "2,0", 43, 3, 0, 0, 0, [](V v) { return float(v.ball1); }, 3.0f, kShowSequence, -1},
        // The drain takes its owner's base melee attack x 0.5 from the foe at once.
        {"1311", "0.5,0", 41, 0, 0, 0, 1, [](V v) { return float(v.getHero()->getCurHp()); }, 1450.0f,
         kShowAttributeChange, 5},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets its own fight, because a factor left by the case before would multiply
        // into the next result.
        withRows({row(2001, {c.code}, {c.value}, {std::to_string(c.event)})});
        setBalls(playerView.get(), c.melee, c.ranged, c.magic);
        // Set to the same value for each case, so that no result hangs on the SP the fight starts
        // with.
        playerView->getHero()->setCurSp(0);
        HeroShowAction* answer = release(icon(0), c.event);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(countType(answer, kShowSkillStart), 1);
        const HeroViewController& target = c.side == 0 ? *playerView : *enemyView;
        EXPECT_FLOAT_EQ(c.read(target), c.expected);
        if (c.nodeType == kShowAttributeChange) {
            HeroShowAction* node = attributeNode(answer, c.nodeAttribute);
            ASSERT_NE(node, nullptr);
            // Both sides are compared as BoardFighter pointers, the type of the node's fighter, so
            // a node made for the wrong side fails here.
            EXPECT_EQ(node->getFighter(),
                      static_cast<BoardFighter*>(c.side == 0 ? playerView.get() : enemyView.get()));
        } else {
            EXPECT_GE(countType(answer, c.nodeType), 1);
        }
    }
}

TEST_F(Skills, FactorsByKindAndByTheFoesQueueReadTheNextValues) {
    withRows({row(2001, {"1861"}, {"2,0", "1.5,0", "3,0"}), row(2002, {"1871"}, {"0.5,0", "0.2,0"})});
    playerView->getHero()->setCType(1);
    enemyView->getHero()->setCType(2);
    release(icon(0), 41);
    // The first value always counts and the second joins when the owner's kind matches: 2 x 1.5 =
    // 3.
    EXPECT_FLOAT_EQ(playerView->attackFactor1, 2.0f * 1.5f) << "own kind matches, the foe's does not";
    enemyView->getHero()->setCType(1);
    release(icon(0), 41);
    // With the foe's kind matching as well, the third value joins: 2 x 1.5 x 3 = 9. This
    // multiplies the 3 from the first release and gives 27.
    EXPECT_FLOAT_EQ(playerView->attackFactor1, 3.0f * 9.0f);
    enemyView->queuedSkillCount = 2;
    HeroShowAction* answer = release(icon(1), 41);
    EXPECT_FLOAT_EQ(playerView->attackFactor1, 27.0f * 1.2f);
    ASSERT_NE(attributeNode(answer, 1), nullptr);
    // The node shows only the factor of its own release, 1.2, and not the product of all releases,
    // which is 27 x 1.2 = 32.4.
    EXPECT_FLOAT_EQ(attributeNode(answer, 1)->value, 1.2f);
}

TEST_F(Skills, AnOddBallConversionTakesOneMoreThanAskedAndCreditsItsKind) {
    withRows({row(2001, {"1663"}, {"3,0"})});
    // Two balls of each source kind are just enough for the four that are taken, so both counts
    // end at 0.
    playerView->ball4 = 2;
    playerView->ball5 = 2;
    setBalls(playerView.get(), 0, 0, 1);
    HeroShowAction* answer = release(icon(0), 41);
    EXPECT_EQ(playerView->ball4, 0);
    EXPECT_EQ(playerView->ball5, 0);
    // The owner is credited with the balls really taken: it had one of the target kind and gets
    // four, which makes five.
    EXPECT_EQ(playerView->ball3, 1 + 4) << "three asked, four taken";
    HeroShowAction* node = attributeNode(answer, kAttrAupDupBall);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->argA, 0) << "both kinds taken";
    EXPECT_EQ(node->argB, 3);
}

TEST_F(Skills, AMoveTimeSkillAddsToTheRunningTimerAndNothingOnceItRanOut) {
    withRows({row(2001, {"1641"}, {"5,0"})});
    battle->setMoveTimeLeft(10.0f);
    HeroShowAction* answer = release(icon(0), 41);
    ASSERT_NE(attributeNode(answer, kAttrMoveTime), nullptr);
    EXPECT_EQ(attributeNode(answer, kAttrMoveTime)->operation, kOptAdd);
    // The tree has to be played before the time is checked. The timer goes on during these steps,
    // so the result lies between two bounds: below 10 + 5 = 15, but well above the 10 it started
    // from.
    ASSERT_TRUE(play(answer));
    EXPECT_GT(battle->moveTimeLeft(), 13.0f) << "5 s added while about a second ran";
    EXPECT_LT(battle->moveTimeLeft(), 15.0f);

    // With no time left the skill must not reopen the move phase, so the timer stays at exactly 0.
    battle->setMoveTimeLeft(0.0f);
    ASSERT_TRUE(play(release(icon(0), 41)));
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 0.0f);
}

TEST_F(Skills, AFinishingSkillTakesAllHpAtOrBelowItsShareAndNothingAbove) {
    withRows({row(2001, {"1810"}, {"0.3,0"})});
    Hero* foe = enemyView->getHero();
    foe->setCurHp(450);
    // Empties the hero's record of HP changes, so that it holds only what the skill takes.
    foe->initBeforeAttack();
    HeroShowAction* answer = release(icon(0), 41);
    EXPECT_EQ(foe->getRecordedHpChange(), -450);
    EXPECT_EQ(countType(answer, kShowAttributeChange), 1);
    ASSERT_NE(attributeNode(answer, kAttrHp), nullptr);
    // The record is negative for a loss, while the node shows the same amount as a positive
    // number.
    EXPECT_EQ(attributeNode(answer, kAttrHp)->hpValue->getValue(), 450);

    foe->setCurHp(451);
    foe->initBeforeAttack();
    // The answer is not null although the skill is refused, because the icon of the queued skill
    // still leaves. The tree just has no start node.
    HeroShowAction* refused = release(icon(0), 41);
    EXPECT_EQ(countType(refused, kShowSkillStart), 0);
    EXPECT_EQ(foe->getRecordedHpChange(), 0);
}

TEST_F(Skills, ACounterBoostFillsTheOpponentsListWhichItsNextCounterAppliesAndEmpties) {
    withRows({row(2001, {"1880"}, {"1.5,0"})});
    HeroShowAction* answer = release(icon(0), 41);
    EXPECT_EQ(countType(answer, kShowAttributeChange), 0) << "no node";
    // The entry is only stored at this point, on the opponent and not on the skill's owner; the
    // enemy's attackFactor changes when the list is used below.
    EXPECT_EQ(enemyView->counterBoostList, "0,1.5;");
    // The enemy counters the player's attribute: its next countering hit applies the list.
    playerView->attackAttribute1 = 1;
    enemyView->getHero()->setHeroAttributeType(2);
    // Tries the attributes 1 to 4 until one is countered. The loops end as soon as the list is
    // empty, so the boost is applied only once.
    for (int attr = 1; attr <= 4 && !enemyView->counterBoostList.empty(); ++attr)
        for (int theirs = 1; theirs <= 4 && !enemyView->counterBoostList.empty(); ++theirs) {
            // A pairing without a counter is passed over, since it is the factor of a countering
            // hit that uses up the list.
            if (!playerView->hasAttributeKeZhi(attr, enemyView.get(), 1)) continue;
            (void)playerView->getAttributeFactor(attr, enemyView.get(), 1);
        }
    EXPECT_TRUE(enemyView->counterBoostList.empty());
    // The stored 1.5 lands on the enemy itself, the fighter whose list it was.
    EXPECT_FLOAT_EQ(enemyView->attackFactor, 1.5f);
}

TEST_F(Skills, ASummonHitComputesItsLastProductInDoublePrecision) {
    withRows({row(2001, {"1831"}, {"1.3,0.0137"}, {"42"})});
    setBalls(playerView.get(), 3, 0, 0);
    const float factor1 = SystemConfig::current()->skillEffectFactor1;
    // Taken once before the search, as the base of each product tried below.
    const int damage = playerView->computerDamage(enemyView.get(), 1);
    ASSERT_GT(damage, 0);
    Skill* card = icon(0)->getSkill();
    // A level and agility whose loss comes out otherwise in single precision.
    int inDouble = -1;
    // Looks for a pair where rounding decides the whole number. If single precision gives 42.0 and
    // double gives 41.9999, truncation makes 42 and 41, and only such a pair can tell the two ways
    // apart. inDouble stays at -1 until one is found.
    for (int agility = 1000; agility < 3000 && inDouble < 0; ++agility) {
        playerView->getHero()->setBaseAgility(agility);
        // Read after the agility is set, because the speed depends on it.
        const double speed = static_cast<double>(playerView->curAgiValue()) / 3000.0 + 1.0;
        for (int level = 1; level <= 10 && inDouble < 0; ++level) {
            card->level = level;
            // These first products stay in single precision on purpose; only the last one, with
            // speed, is done in double. Moving a cast would change the expected loss.
            float y = card->getEffectValue(0) * (static_cast<float>(agility) / factor1 + 1.0f);
            y *= static_cast<float>(damage);
            const int exact = truncateToInt(static_cast<double>(y) * speed);
            if (exact != truncateToInt(y * static_cast<float>(speed))) inDouble = exact;
        }
    }
    // Both loops stop at the first hit, so the hero and the card keep the agility and level found,
    // and the release below works with that pair.
    ASSERT_GE(inDouble, 0) << "no case where single precision differs";
    Hero* foe = enemyView->getHero();
    foe->initBeforeAttack();
    HeroShowAction* answer = release(icon(0), 42);
    EXPECT_EQ(foe->getRecordedHpChange(), -inDouble);
    EXPECT_EQ(countType(answer, kShowSummon), 1);
    for (HeroShowAction* node : nodes(answer))
        if (node->actionType == kShowSummon) {
            // The summon node's value carries the skill's kind number, not its damage.
            EXPECT_FLOAT_EQ(node->value, 2001.0f);
        }
}

TEST_F(Skills, AMultiHitOfCountOneIsASequenceWithoutHitsAndCountThreeHitsTwice) {
    // The third digit is the count: 1410 stands for one and 1430 for three. The skill adds one hit
    // fewer than the count, so none and two.
    withRows({row(2001, {"1410"}, {"0.5,0"}, {"43"}), row(2002, {"1430"}, {"0.5,0"}, {"43"})});
    setBalls(playerView.get(), 3, 0, 0);
    HeroShowAction* none = release(icon(0), 43);
    EXPECT_EQ(countType(none, kShowSequence), 1);
    EXPECT_EQ(countType(none, kShowAttack), 0);
    // The share is truncated for each hit and then doubled. With a damage of 101 each hit takes
    // 50, so two take 100 and not 101.
    const int damage =
        truncateToInt(static_cast<float>(playerView->computerDamage(enemyView.get(), 1)) * 0.5f);
    enemyView->getHero()->initBeforeAttack();
    HeroShowAction* two = release(icon(1), 43);
    EXPECT_EQ(countType(two, kShowAttack), 2);
    // The loss is recorded at the release already; the attack nodes have not been played.
    EXPECT_EQ(enemyView->getHero()->getRecordedHpChange(), -2 * damage);
    // At another event kind 0 hits nothing.
    EXPECT_EQ(countType(release(icon(1), 42), kShowSequence), 0);
}

// --- the skill's own animation ---

TEST_F(Skills, TheSkillPackageLoadsAtZ10100AndItsMainClipEndsTheStartNode) {
    withRows({row(2001, {"1110"}, {"1.2,0"}, {"41"}, "\"hasSkillAni\": 1")});
    // Set after the fight was made, when the stage already exists. The stage therefore keeps 10100
    // until the clip plays and takes 250 only then.
    icon(0)->getSkill()->getConfig()->skillZOrder = 250;
    QFXMovieClipStage* stage = icon(0)->getSkillStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getParent(), battle);
    EXPECT_EQ(stage->getZOrder(), 10100);
    HeroShowAction* answer = release(icon(0), 41);
    ASSERT_TRUE(play(answer));
    EXPECT_EQ(stage->getZOrder(), 250) << "reordered to the row's z order when it played";
    EXPECT_EQ(stage->getMovieClipInstanceByTag(icon(0)->getSkillTag()), nullptr)
        << "the clip is gone at its end";
    // The end of this clip is reported by hand, so only the change of z order it causes is tested.
    icon(0)->movieClipFinish("skill.46");
    EXPECT_EQ(stage->getZOrder(), 199);
}

TEST_F(Skills, ASkillWhosePackageIsMissingLogsItAndStillActs) {
    package.write("var/skill/ani/2001.ani", "not a zip");
    // Has to exist before withRows, because the package is opened, and the failure logged, while
    // the fight is being made.
    testing_support::LogCapture missing;
    withRows({row(2001, {"1110"}, {"1.2,0"}, {"41"}, "\"hasSkillAni\": 1")});
    EXPECT_TRUE(missing.contains("erro skillnode is null"));
    EXPECT_EQ(icon(0)->getSkillStage(), nullptr);
    HeroShowAction* answer = release(icon(0), 41);
    HeroShowAction* start = nullptr;
    for (HeroShowAction* node : nodes(answer))
        if (node->actionType == kShowSkillStart) start = node;
    ASSERT_NE(start, nullptr);
    // Started and asked once without a step in between, so a start node that waited for a clip
    // would still be unfinished.
    answer->startAction();
    answer->isFinish();
    EXPECT_TRUE(start->isFinished()) << "its start node finishes at once";
    EXPECT_TRUE(play(answer));
    EXPECT_FLOAT_EQ(playerView->attackFactor, 1.2f);
}

// Gives the first start node in depth-first order, or null for a skill that did not start.
HeroShowAction* startNode(HeroShowAction* root) {
    for (HeroShowAction* node : SkillFixture::nodes(root))
        if (node->actionType == kShowSkillStart) return node;
    return nullptr;
}

TEST_F(Skills, ASequenceSkillEndsItsStartNodeAtFrameTenAndAMissingSequenceAtOnce) {
    // 2002 has its sequence in the pack; 2005 has none.
    withRows({row(2002, {"1110"}, {"1.2,0"}, {"41"}, "\"hasSkillAni\": 2"),
              row(2005, {"1110"}, {"1.2,0"}, {"41"}, "\"hasSkillAni\": 2")});
    // Kept by a reference because the loop below steps the battle while it still asks the tree.
    engine::Retained<HeroShowAction> answer(release(icon(1), 41));
    HeroShowAction* start = startNode(answer.get());
    ASSERT_NE(start, nullptr);
    answer->startAction();
    EXPECT_EQ(icon(1)->getParticleLayer()->getPPNodeCount(), 1u);
    int frames = 0;
    while (!start->isFinished() && frames < 120) {
        step();
        // Asking the root moves the tree on, while isFinished in the loop condition only reads the
        // start node's state. Without this call the loop would run to its limit.
        answer->isFinish();
        ++frames;
    }
    EXPECT_GE(frames, 9) << "it waits for the sequence's frame 10";
    // The window is a little wider than ten frames, since steps and sequence frames need not fall
    // together exactly.
    EXPECT_LE(frames, 13);

    HeroShowAction* missing = release(enemySkill(), 41);
    // No step is made here either: starting the tree and asking it once must be enough when there
    // is no sequence to wait for.
    missing->startAction();
    missing->isFinish();
    EXPECT_TRUE(startNode(missing)->isFinished()) << "no sequence: the node ends at once";
    EXPECT_EQ(enemySkill()->getParticleLayer()->getPPNodeCount(), 0u);
}

TEST_F(Skills, IconStatesPlayTheirTransitionOnceAndThenHold) {
    withRows({});
    SkillViewController* skill = icon(0);
    ASSERT_EQ(skill->getIconState(), SkillViewController::kIconStateAvailable);
    skill->skillIconUnavailable();
    // The state changes at once, while the clip first shows the transition. Code that reads the
    // state need not wait for the animation.
    EXPECT_EQ(skill->getIconState(), SkillViewController::kIconStateUnavailable);
    ASSERT_NE(skill->iconClip(), nullptr);
    EXPECT_EQ(skill->iconClip()->getName(), "skill.enable.disable");
    // Reports the end of the transition by hand; this is what swaps it for the holding clip of the
    // current state.
    skill->movieClipFinish("skill.enable.disable");
    EXPECT_EQ(skill->iconClip()->getName(), "skill.disable") << "state 1 then holds";
    skill->skillIconAvailable();
    EXPECT_EQ(skill->iconClip()->getName(), "skill.disable.enable");
    skill->movieClipFinish("skill.disable.enable");
    EXPECT_EQ(skill->iconClip()->getName(), "skill.enable");
    EXPECT_EQ(skill->getIconState(), SkillViewController::kIconStateAvailable);
}

TEST_F(Skills, TheAttackAddIsTheDefendersFactorAgainstAnOwnedHeroElseTheAttackersOwn) {
    withRows({});
    enemyView->getHero()->setHeroAttackFactor(1.5f);
    playerView->getHero()->setEnermyAttackFactor(3.0f);
    ASSERT_EQ(playerView->getHero()->getPlayerHero(), nullptr) << "the fixture's hero is a plain record";
    // The owner's hero has no player hero yet, so its own factor 3.0 counts and the opponent's 1.5
    // is ignored.
    EXPECT_FLOAT_EQ(icon(0)->getAttackAdd(enemyView.get()), 3.0f);
    playerView->getHero()->setPlayerHero(ownedHero());
    // With a player hero set on the owner's side the choice turns round, and the opponent's factor
    // 1.5 is used although the owner's 3.0 is still stored.
    EXPECT_FLOAT_EQ(icon(0)->getAttackAdd(enemyView.get()), 1.5f);
    enemyView->getHero()->setEnermyAttackFactor(0.0f);
    // The enemy's hero is the owner here and has no player hero, so its own factor of 0 is read
    // and replaced by 1.
    EXPECT_FLOAT_EQ(enemySkill()->getAttackAdd(playerView.get()), 1.0f) << "0 counts as 1";
}

TEST_F(Skills, TheEndOfTheReleaseClipRearmsTheShapeWaitAndRefreshesTheIcon) {
    withRows({row(2001, {"1110"}, {"1.2,0"}, {"41"}, "\"needTu\": 1")});
    icon(0)->unlockByShape();
    EXPECT_FALSE(icon(0)->waitingForShape);
    // Dropped so that the list holds only the refresh caused by the end of the clip, and not the
    // one unlocking may have caused.
    battle->refreshedIcons.clear();
    icon(0)->movieClipFinish("skill.release");
    // The shape has to be made again for the next use: unlocking lasts for one release only.
    EXPECT_TRUE(icon(0)->waitingForShape);
    ASSERT_EQ(battle->refreshedIcons.size(), 1u);
    EXPECT_EQ(battle->refreshedIcons[0], static_cast<BoardShapeSkill*>(icon(0)));
}

}  // namespace
}  // namespace battle_test
