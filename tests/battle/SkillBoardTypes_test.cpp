/*
 * Checks what the special skill types do to the board, the ball counts and the status layers. A
 * test loads skill rows, lays out a board and calls release, which answers with a tree of show
 * actions. Balls taken are already off the board and in the recycled list at that point, while the
 * counts are compared after settle has played the tree. Random choices come from engine::Random,
 * seeded in SetUp, and two tests check that the battle's own generator is not drawn from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/HeroStatusLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "tests/battle/SkillFixture.h"

namespace battle_test {
namespace {

class SpecialSkills : public SkillFixture {
public:
    // Six columns by five rows, with each of the five kinds on 6 of the 30 cells and no block.
    const std::vector<std::string> kBoard = {"123451", "234512", "345123", "451234", "512345"};

    void SetUp() override {
        SkillFixture::SetUp();
        // Comes after the base SetUp, so that anything drawn there does not shift the draws of a
        // test.
        engine::Random::shared().seed(777);
    }
    HeroStatusLayer* statusOf(HeroShowAction* root) const {
        for (HeroShowAction* node : nodes(root))
            if (node->actionType == kShowStatus)
                return dynamic_cast<HeroStatusLayer*>(node->statusLayer.get());
        return nullptr;
    }
    // Cells whose balls left the board dictionary for the refill list.
    std::set<std::pair<int, int>> takenCells() const {
        std::set<std::pair<int, int>> cells;
        // A taken ball keeps its old column and row, which is how its cell can be found again. The
        // expectation checks that the cell no longer holds that same ball.
        for (engine::Object* object : *battle->recycledBalls()) {
            auto* ball = dynamic_cast<BallViewController*>(object);
            EXPECT_NE(battle->ballAt(ball->ballColumn, ball->ballRow), ball) << "still on the board";
            cells.insert({ball->ballColumn, ball->ballRow});
        }
        return cells;
    }
    int counted() const {
        int sum = 0;
        for (int kind = 1; kind <= 5; ++kind) sum += playerView->ballNum(kind);
        return sum;
    }
    // Whole frames until the dissolve nodes have played, the board held so that no refill cascades
    // into the counts.
    void settle(HeroShowAction* root) {
        GameData::getInstance()->boardHold = true;
        ASSERT_TRUE(play(root));
        GameData::getInstance()->boardHold = false;
    }
};

TEST_F(SpecialSkills, TypeOneTakesOnlyTheDissolvableBallsOfItsFourByFourArea) {
    withRows({row(2001, {"1901"}, {"1,0"})});
    setBoard({"123451", "2#4512", "34#123", "451234", "512345"});
    battle->setMoveTimeLeft(30.0f);
    const int draws = drawsMade();
    HeroShowAction* answer = release(icon(0), 41);
    HeroStatusLayer* status = statusOf(answer);
    ASSERT_NE(status, nullptr);
    EXPECT_FLOAT_EQ(status->timeLeft, 2.0f);
    const int corner = status->param1, bottom = status->param2;
    // An area four wide fits in six columns from 0 to 2 and in five rows from 0 to 1: corner 2
    // covers columns 2 to 5.
    EXPECT_TRUE(corner >= 0 && corner <= 2 && bottom >= 0 && bottom <= 1) << corner << "," << bottom;
    std::set<std::pair<int, int>> expected;
    for (int c = corner; c < corner + 4; ++c)
        for (int r = bottom; r < bottom + 4; ++r) {
            // The board is read after the release, so an empty cell is one the skill took and
            // whatever is left has to be a block.
            BallViewController* ball = battle->ballAt(c, r);
            if (ball) {
                EXPECT_TRUE(ball->inSubStatus(kBallBlock)) << "a block stays";
            }
            if (!ball) expected.insert({c, r});
        }
    EXPECT_EQ(takenCells(), expected);
    // 16 cells less at most the two blocks.
    EXPECT_GE(expected.size(), 14u);
    // One dissolve node per kind taken.
    std::set<int> kinds;
    for (engine::Object* object : *battle->recycledBalls())
        kinds.insert(dynamic_cast<BallViewController*>(object)->kind);
    EXPECT_EQ(countType(answer, kShowBallDis), static_cast<int>(kinds.size()));
    EXPECT_EQ(drawsMade(), draws) << "the battle's generator is never drawn";
}

TEST_F(SpecialSkills, TypeThreeDoublesTheDissolvedBallsWhileItLastsAndNotAfter) {
    withRows({row(2001, {"1903"}, {"1.5,0"})});
    EXPECT_EQ(playerView->ballDisAddEffect(), 1);
    HeroShowAction* answer = release(icon(0), 41);
    ASSERT_NE(statusOf(answer), nullptr);
    EXPECT_FLOAT_EQ(statusOf(answer)->timeLeft, 1.5f);
    ASSERT_TRUE(play(answer));
    EXPECT_EQ(playerView->ballDisAddEffect(), 2);
    // Goes 0.1 past the 1.5 of the row, so the effect has just run out.
    advance(1.6);
    EXPECT_EQ(playerView->ballDisAddEffect(), 1);
}

struct RemovalCase {
    const char* code;
    int taken;
    int onlyKind;  // 0 any
};

TEST_F(SpecialSkills, TypesFourAndNineRemoveRandomBallsAndSubtractOneEachFromThePlayersCounts) {
    // The 3 in the row is the number of balls both types take; 2909 may take only kind 2, of which
    // the board has six.
    const RemovalCase cases[] = {{"2904", 3, 0}, {"2909", 3, 2}};
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.code);
        withRows({row(2005, {c.code}, {"3,0"})});
        setBoard(kBoard);
        battle->setMoveTimeLeft(30.0f);
        // Brings every count to 10 by adding the difference: a count of 4 gets 6. The five kinds
        // then total 50, so three balls taken leave 47, and for 2909 kind 2 alone falls to 7.
        for (int kind = 1; kind <= 5; ++kind) playerView->changeBallNum(kind, 10 - playerView->ballNum(kind));
        const int draws = drawsMade();
        HeroShowAction* answer = release(enemySkill(), 41);
        ASSERT_NE(statusOf(answer), nullptr);
        const std::set<std::pair<int, int>> cells = takenCells();
        EXPECT_EQ(static_cast<int>(cells.size()), c.taken);
        for (engine::Object* object : *battle->recycledBalls())
            if (c.onlyKind) {
                EXPECT_EQ(dynamic_cast<BallViewController*>(object)->kind, c.onlyKind);
            }
        if (!c.onlyKind) {
            EXPECT_EQ(statusOf(answer)->effectData->count(), cells.size()) << "type 4 marks its cells";
        }
        settle(answer);
        EXPECT_EQ(counted(), 50 - static_cast<int>(cells.size()));
        if (c.onlyKind) {
            EXPECT_EQ(playerView->ballNum(c.onlyKind), 10 - static_cast<int>(cells.size()));
        }
        EXPECT_EQ(drawsMade(), draws);
    }
}

TEST_F(SpecialSkills, TypeSevenDissolvesTheRowAndColumnOfItsCell) {
    withRows({row(2001, {"1907"}, {"1,0"})});
    setBoard(kBoard);
    battle->setMoveTimeLeft(30.0f);
    HeroShowAction* answer = release(icon(0), 41);
    HeroStatusLayer* status = statusOf(answer);
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->effectData->count(), 1u);
    int column = -1, row = -1;
    // The cell is stored as text, column before row; a result of 2 means both numbers were read.
    ASSERT_EQ(std::sscanf(status->effectData->at<engine::String>(0)->getCString(), "%d,%d", &column, &row),
              2);
    // The crossing cell lies in both lines but only once in the set: 6 + 5 - 1 = 10. The ten
    // dissolve nodes are therefore one per ball, not one per kind as for type one.
    std::set<std::pair<int, int>> expected;
    for (int c = 0; c < GameLayer::kColumns; ++c) expected.insert({c, row});
    for (int r = 0; r < GameLayer::kRows; ++r) expected.insert({column, r});
    EXPECT_EQ(takenCells(), expected);
    EXPECT_EQ(countType(answer, kShowBallDis), 10);
    EXPECT_FLOAT_EQ(status->timeLeft, 3.0f);
}

TEST_F(SpecialSkills, TypeEightClearsRowsTwoToFourWithoutCountingAndTypeTwoDrawsAColumn) {
    withRows({row(2005, {"2908", "2902"}, {"2,0", "4,0"})});
    setBoard(kBoard);
    battle->setMoveTimeLeft(30.0f);
    HeroShowAction* answer = release(enemySkill(), 41);
    std::set<std::pair<int, int>> expected;
    // Rows are counted from 0, so 2 to 4 are three rows of six, 18 cells.
    for (int r = 2; r < GameLayer::kRows; ++r)
        for (int c = 0; c < GameLayer::kColumns; ++c) expected.insert({c, r});
    EXPECT_EQ(takenCells(), expected);
    std::vector<HeroStatusLayer*> statuses;
    for (HeroShowAction* node : nodes(answer))
        if (node->actionType == kShowStatus)
            statuses.push_back(dynamic_cast<HeroStatusLayer*>(node->statusLayer.get()));
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_FLOAT_EQ(statuses[0]->timeLeft, 2.0f);
    EXPECT_GE(statuses[1]->param1, 0);
    EXPECT_LE(statuses[1]->param1, 4) << "the locked column is drawn from 0 to 4";
    // Read before the nodes play; a type that does count, such as 4 or 9, ends with lower numbers
    // after settle.
    const int before = counted();
    settle(answer);
    EXPECT_EQ(counted(), before) << "removed without counting";
}

TEST_F(SpecialSkills, ATypeOfTheOtherSideDoesNothing) {
    // Type 4 belongs to the enemy, type 1 to the player.
    withRows({row(2001, {"2904"}, {"3,0"}), row(2005, {"2901"}, {"1,0"})});
    setBoard(kBoard);
    battle->setMoveTimeLeft(30.0f);
    // Icon 0 is the player's and carries type 4, the enemy's skill carries type 1, so both
    // releases must answer with no status and no dissolve and leave the board as it was.
    for (SkillViewController* skill : {icon(0), enemySkill()}) {
        HeroShowAction* answer = release(skill, 41);
        EXPECT_EQ(countType(answer, kShowStatus), 0);
        EXPECT_EQ(countType(answer, kShowBallDis), 0);
    }
    EXPECT_TRUE(battle->recycledBalls()->empty());
    EXPECT_EQ(boardRows(), kBoard);
}

TEST_F(SpecialSkills, TypeFiveBlackensItsBallsAndInTheTutorialAlwaysTheBallAtColumnZeroRowThree) {
    withRows({row(2005, {"2905"}, {"3,0", "2,0"})});
    setBoard(kBoard);
    battle->setMoveTimeLeft(30.0f);
    tutorial.active = true;
    tutorial.current = 9000;
    BallViewController* fixed = battle->ballAt(0, 3);
    HeroShowAction* answer = release(enemySkill(), 41);
    HeroStatusLayer* status = statusOf(answer);
    ASSERT_NE(status, nullptr);
    // Two balls match the figure in the second value string, not the 3 in the first. The list
    // holds the balls themselves, unlike the text cell of type seven.
    ASSERT_EQ(status->effectData->count(), 2u);
    EXPECT_TRUE(status->effectData->containsObject(fixed));
    EXPECT_EQ(countType(answer, kShowBallChange), 2);
    for (HeroShowAction* node : nodes(answer))
        if (node->actionType == kShowBallChange) {
            EXPECT_EQ(node->argB, 8);
        }
    EXPECT_TRUE(battle->recycledBalls()->empty()) << "blackened balls stay on the board";
    tutorial.active = false;
}

}  // namespace
}  // namespace battle_test
