/*
 * Drives the tutorial hooks of a battle and checks what they leave behind: the ball rows, the
 * battle status, the lesson clip, the hint and time displays, and the fighters. Board lessons
 * start through lessonAt, which puts a battle in its move phase at a chosen tutorial step; the two
 * fights with real teams use startFight instead. A test then calls a hook directly, feeds drags or
 * touches where needed, and steps frames until the battle reacts. The tutorial object is shared by
 * both sides: tests set its step and flags, and read back what the battle reported to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "battle/MoveHelperLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "tests/support/BattleFixture.h"
#include "tests/support/FighterFixture.h"
#include "ui/movieclip/QFXMovieClipInstance.h"

using testing_support::FakeFighter;
using Rows = std::vector<std::string>;
using Cells = std::vector<std::pair<int, int>>;

namespace {

// The scripted boards, row 4 first.
const Rows kLineBoard1 = {"132531", "411433", "122524", "244534", "433413"};
// Boards 1 to 3 work alike: the top-left ball matches the second and third balls of row 3. Here
// the 2 at (0, 4) swapped with the 4 below turns 422433 into 222433, a line of three.
const Rows kLineBoard2 = {"232531", "422433", "122524", "244534", "433413"};
const Rows kLineBoard3 = {"332531", "433433", "122524", "244534", "433413"};
// Built for the long path of step 410, traced at the long lesson's test. Swapping only the two top
// cells of column 0 would already give 222531 and 333433.
const Rows kBlackBoard = {"322531", "233433", "322524", "244534", "433413"};
// No line and no pair left from the lessons: the board before a lesson lays its own.
const Rows kQuiet = {"123451", "345123", "512345", "234512", "451234"};

// The enemy as the board sees it, with one phase-70 action to give.
class EnemyWithSkill : public FakeFighter {
public:
    // Gives the action once: the member is cleared on the way out, so a later call returns null.
    // The call is counted before the null check, so a test can tell that the battle asked even
    // when nothing was queued.
    HeroShowAction* takeRoundReleaseAction() override {
        ++asked;
        if (!action) return nullptr;
        // Handed over as the fighters do: alive until the pool drains.
        HeroShowAction* given = action.get();
        // The extra reference must be taken before action.reset() drops the member's own; in the
        // other order the object could be destroyed before it is returned.
        given->retain();
        given->autorelease();
        action.reset();
        return given;
    }
    engine::Retained<HeroShowAction> action;
    int asked = 0;
};

class TutoHooksTest : public testing_support::FighterFixture {
protected:
    // The base fixture is set up first, then the tables are loaded and the current battle context
    // is cleared, so each test begins without one.
    void SetUp() override {
        FighterFixture::SetUp();
        loadTables();
        BattleContext::setCurrent(nullptr);
    }
    // A lesson battle in its move phase at that tutorial step, on the given rows.
    void lessonAt(int tutoStep, const Rows& rows = kQuiet) {
        // The tutorial is filled in and installed before the battle is made, so the battle finds
        // the step from its first frame. The rows are set only after the drop-in, replacing
        // whatever balls fell, and one more frame lets the battle run on them.
        tutorial.active = true;
        tutorial.current = tutoStep;
        BattleTutorial::install(&tutorial);
        makeBattle(21);
        dropIn(30.0f);
        setBoard(rows);
        step(1, frameDt);
    }
    // Gives an empty name when no clip is up, so the tables below can write "no clip" as a plain
    // string.
    std::string clipName() const {
        return battle->tutoPathClip() ? battle->tutoPathClip()->getName() : std::string();
    }
};

}  // namespace

// Types 1 to 3 lay their rows and ignore the mask, while 4 and 5 lay the same board and apply it.
// Types 0 and 6 leave the rows alone. In the expected rows a letter is a black ball, A for 1, C
// for 3, D for 4: bit 4 is (0, 4), turning 3 into C, and bit 15 is (3, 0), turning 4 into D.
TEST_F(TutoHooksTest, ScriptedBoardsAreLaidByType) {
    struct Case {
        int type;
        int mask;
        Rows expected;
    };
    // Bits column x 5 + row: (0, 4) and (3, 0).
    const int mask = (1 << 4) | (1 << 15);
    const std::vector<Case> cases = {
        {1, mask, kLineBoard1},
        {2, 0, kLineBoard2},
        {3, mask, kLineBoard3},
        {4, 0, kBlackBoard},
        {4, mask, {"C22531", "233433", "322524", "244534", "433D13"}},
        {5, mask, {"C22531", "233433", "322524", "244534", "433D13"}},
        {0, mask, kQuiet},
        {6, mask, kQuiet},
    };
    lessonAt(200);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " mask " + std::to_string(c.mask));
        setBoard(kQuiet);
        battle->blackBallMask = c.mask;
        battle->refreshCurBall(c.type);
        EXPECT_EQ(boardRows(), c.expected);
        // Every ball stands on its own cell.
        for (int column = 0; column < 6; ++column)
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(battle->ballAt(column, row)->getPosition(), BallViewController::cellCentre(column, row));
    }
}

TEST_F(TutoHooksTest, EachLessonStepSetsItsPathBoardAndClip) {
    // A board with black balls at (1, 0) and (5, 4), for the steps that read the mask from it.
    const Rows blackened = {"12345A", "345123", "512345", "234512", "4D1234"};
    // Column 1 row 0 gives bit 1 x 5 + 0 = 5, and column 5 row 4 gives bit 5 x 5 + 4 = 29.
    const int boardMask = (1 << 5) | (1 << 29);
    struct Case {
        int step;
        int pathStep;
        Rows board;
        int mask;
        const char* clip;
    };
    // Step 320 keeps the board it finds and only records its black balls, whereas 410 lays new
    // rows and carries the black cells over: the 1 at (5, 4) becomes A and the 3 at (1, 0) becomes
    // C. Step 215 has no lesson, so the board stays and the mask remains 0 despite the black
    // balls.
    const std::vector<Case> cases = {
        {210, 1, kLineBoard1, 0, "tutoMove1"},
        {220, 2, kLineBoard2, 0, "tutoMove1"},
        {230, 3, kLineBoard3, 0, "tutoMove1"},
        {311, 0, kBlackBoard, 0, ""},
        {320, 4, blackened, boardMask, "tutoMove2"},
        {410, 5, {"32253A", "233433", "322524", "244534", "4C3413"}, boardMask, "tutoMove3"},
        {3020, 4, kBlackBoard, 0, "tutoMove2"},
        {215, 0, blackened, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        lessonAt(c.step, c.step == 311 || c.step == 3020 ? kQuiet : blackened);
        // Set beforehand so that the check after the call proves the hook clears it.
        battle->tutoPathFinished = true;
        battle->showTutoMoveAttack();
        EXPECT_FALSE(battle->tutoPathFinished);
        EXPECT_EQ(battle->tutoPathStep, c.pathStep);
        EXPECT_EQ(battle->blackBallMask, c.mask);
        EXPECT_EQ(boardRows(), c.board);
        EXPECT_EQ(clipName(), c.clip);
        if (battle->tutoPathClip()) {
            EXPECT_FLOAT_EQ(battle->tutoPathClip()->getScale(), 0.5f);
            EXPECT_EQ(battle->tutoPathClip()->getRepeat(), -1);
        }
        battle->hideTutoMove();
        EXPECT_EQ(battle->tutoPathClip(), nullptr);
        dropBattle();
    }
}

// The ball to move is the 1 at (0, 4). Swapped with the 4 at (0, 3) it turns row 3 from 411433
// into 111433, which is why the single step down is enough to finish the lesson.
TEST_F(TutoHooksTest, AShortLessonTakesOnlyTheBallAtTheTopLeftIntoTheCellBelow) {
    lessonAt(210);
    battle->showTutoMoveAttack();
    // Another ball cannot be picked; the lesson ball cannot go sideways.
    drag({{1, 3}, {1, 2}});
    EXPECT_FALSE(battle->isDragging());
    EXPECT_EQ(boardRows(), kLineBoard1);
    drag({{0, 4}, {1, 4}});
    EXPECT_EQ(boardRows(), kLineBoard1);
    EXPECT_EQ(battle->getStatus(), kStatusMove);
    // Down into (0, 3) completes the row of 1s: it counts, dissolves, and the clip goes.
    drag({{0, 4}, {0, 3}});
    step(1, frameDt);
    EXPECT_TRUE(battle->tutoPathFinished);
    EXPECT_EQ(battle->tutoPathClip(), nullptr);
    // Waits at most 600 frames for the dissolve and what follows to return to the move phase; the
    // reset of the path step is checked one frame after that.
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 600));
    step(1, frameDt);
    // Back in the move phase, the lesson is done and the tutorial moves on.
    EXPECT_EQ(battle->tutoPathStep, 0);
    EXPECT_FALSE(battle->tutoPathFinished);
    EXPECT_EQ(tutorial.advanced, std::vector<int>{210});
}

// Walking the 3 from (0, 4) to (3, 0) shifts each ball on the path back by one cell. The rows
// become 222531, 333433, 225524, 244434 and 433313, with lines in four of them. The third case
// stops one cell short, at (3, 1), and must still be undone.
TEST_F(TutoHooksTest, TheLongLessonEndsADragThatLeavesItsCellsAndRestoresAWrongEnd) {
    struct Case {
        const char* what;
        Cells cells;
        bool counts;
    };
    const std::vector<Case> cases = {
        {"leaves the path at (1, 3)", {{0, 4}, {0, 3}, {1, 3}, {2, 3}}, false},
        {"lets go at (1, 2)", {{0, 4}, {0, 3}, {0, 2}, {1, 2}}, false},
        {"lets go at (3, 1)", {{0, 4}, {0, 3}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}}, false},
        {"follows it to (3, 0)", {{0, 4}, {0, 3}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {3, 1}, {3, 0}}, true},
    };
    const Rows lesson = {"322531", "233433", "322524", "244534", "433413"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from kQuiet, which has no black balls, keeps the mask at 0, so the laid board
        // is all digits.
        lessonAt(410, kQuiet);
        battle->showTutoMoveAttack();
        ASSERT_EQ(boardRows(), lesson);
        drag(c.cells);
        step(1, frameDt);
        EXPECT_FALSE(battle->isDragging());
        EXPECT_EQ(battle->tutoPathFinished, c.counts);
        if (c.counts) {
            EXPECT_NE(battle->getStatus(), kStatusMove);
            EXPECT_EQ(battle->tutoPathClip(), nullptr);
        } else {
            EXPECT_EQ(battle->getStatus(), kStatusMove);
            EXPECT_EQ(boardRows(), lesson);
            EXPECT_EQ(clipName(), "tutoMove3");
            EXPECT_EQ(battle->tutoPathStep, 5);
        }
        dropBattle();
    }
}

// The demonstration can start from the tutorial's flag during the move phase or from the status
// itself; both must give the same drag. On kLineBoard1 the 1 ends at the bottom, column 0 reads 4,
// 1, 2, 4, 1 from the top, and row 3 becomes 111433.
TEST_F(TutoHooksTest, TheDemonstrationDragTakesTheTopLeftBallDownColumnZero) {
    struct Case {
        const char* what;
        bool flag;
        int status;
    };
    const std::vector<Case> cases = {
        {"flag set in the move phase", true, kStatusMove},
        {"status 101", false, kStatusTutoDemoDrag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lessonAt(240, kLineBoard1);
        tutorial.demo = c.flag;
        tutorial.demonstrationsEnded = 0;
        battle->chageStatus(c.status);
        step(1, frameDt);
        ASSERT_TRUE(battle->isDragging());
        ASSERT_EQ(battle->selectedBall(), battle->ballAt(0, 4));
        BallViewController* copy = battle->dragBall();
        EXPECT_FLOAT_EQ(copy->getPositionY(), BallViewController::cellCentre(0, 4).y - 5);
        EXPECT_FLOAT_EQ(copy->getPositionX(), BallViewController::cellCentre(0, 4).x);
        // A real touch elsewhere does not take over while the flag is set.
        const int realTouch = c.flag ? touches.begin(cellCentre(4, 1)) : -1;
        if (c.flag) step(1, frameDt);
        // Taken while the drag is still on, so the ball's final cell can be checked after the
        // selection has ended.
        BallViewController* moving = battle->selectedBall();
        std::vector<float> ys;
        for (int frames = 0; frames < 600 && battle->isDragging(); ++frames) {
            step(1, frameDt);
            // Frames in which the copy has not moved are skipped, so neighbouring entries are
            // distinct positions and each can be compared with the one before, 10 lower every
            // time.
            if (battle->isDragging() && (ys.empty() || copy->getPositionY() != ys.back()))
                ys.push_back(copy->getPositionY());
        }
        ASSERT_FALSE(battle->isDragging());
        // At least three positions are required, or the loop over the differences could pass
        // without comparing anything.
        ASSERT_GE(ys.size(), 3u);
        for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_FLOAT_EQ(ys[i], ys[i - 1] - 10) << i;
        EXPECT_GT(ys.back(), 50.0f);
        // The ball went down column 0 to the bottom; the move time is spent and the board examined.
        EXPECT_EQ(moving->ballColumn, 0);
        EXPECT_EQ(moving->ballRow, 0);
        EXPECT_EQ(battle->moveTimeLeft(), 0.0f);
        EXPECT_TRUE(battle->getStatus() == kStatusDissolving || battle->getStatus() == kStatusAttackStart)
            << battle->getStatus();
        EXPECT_EQ(tutorial.demonstrationsEnded, 1);
        EXPECT_FALSE(tutorial.demo);
        if (c.flag) touches.end(realTouch);
        dropBattle();
    }
}

TEST_F(TutoHooksTest, TheTutorialTimeShowsThirtyWithItsBackdrops) {
    lessonAt(100);
    battle->setMoveTimeLeft(0);
    step(2, frameDt);
    ASSERT_NE(battle->timeLabel(), nullptr);
    // The label must be hidden first, otherwise its being visible later would say nothing about
    // the call.
    ASSERT_FALSE(battle->timeLabel()->isVisible());
    battle->showTimeForTuto();
    EXPECT_EQ(battle->timeLabel()->getString(), "30");
    EXPECT_TRUE(battle->timeLabel()->isVisible());
    ASSERT_NE(battle->timeBackdrop(0), nullptr);
    ASSERT_NE(battle->timeBackdrop(1), nullptr);
    EXPECT_TRUE(battle->timeBackdrop(0)->isVisible());
    EXPECT_TRUE(battle->timeBackdrop(1)->isVisible());
}

TEST_F(TutoHooksTest, TheSecondLessonFightHealsTheEnemysFirstHeroAndRestartsTheDuel) {
    tutorial.active = true;
    tutorial.current = 500;
    // The two heroes differ in hit points, 800 and 900, so the later check for 800 shows that the
    // first one was restored to its own full value.
    Hero* first = record(1, 10, 100, 0, 800);
    Hero* second = record(1, 10, 100, 0, 900);
    setTeams({record(0)}, {first, second});
    startFight(31);
    HeroViewController* before = battle->enemyView();
    ASSERT_NE(before, nullptr);
    // Holds the old view past its removal: its parent is read afterwards, and its address cannot
    // be reused by the new view, which would spoil the comparison.
    engine::Retained<HeroViewController> keep(before);
    ASSERT_TRUE(stepUntilStatus(kStatusNewRound, 900));
    first->setCurHp(0);
    battle->startTutoSecondFight();
    EXPECT_EQ(battle->getStatus(), kStatusJoining);
    ASSERT_NE(battle->enemyView(), nullptr);
    EXPECT_NE(battle->enemyView(), before);
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_EQ(battle->enemyView()->getParent(), battle);
    EXPECT_EQ(battle->enemyView()->getZOrder(), GameLayer::kFighterZ);
    EXPECT_EQ(battle->enemyView()->getHero(), first);
    EXPECT_EQ(first->getCurHp(), 800);
    // The new fighter joins and the duel goes on.
    EXPECT_TRUE(stepUntilStatus(kStatusMove, 900));
}

TEST_F(TutoHooksTest, TheSkillLessonFillsTheSPAndHidesTheHint) {
    tutorial.active = true;
    tutorial.current = 600;
    // The last argument, 40, is the SP the hero can hold; the hook is expected to add all of it in
    // a single gain.
    setTeams({record(0, 10, 100, 0, 1000, 40)}, {record(1)});
    startFight(41);
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 900));
    battle->showMoveHint();
    ASSERT_TRUE(battle->moveHintShown());
    battle->tutoPathStep = 3;
    // Emptied just before the call so that only the gain made by the hook is compared.
    battle->spGains.clear();
    battle->showTutoSkill();
    EXPECT_EQ(battle->tutoPathStep, 0);
    EXPECT_EQ(battle->spGains, std::vector<int>{40});
    EXPECT_EQ(battle->playerView()->getHero()->getCurSp(), 40);
    EXPECT_FALSE(battle->moveHintShown());
}

TEST_F(TutoHooksTest, TheEnemySkillLessonStartsTheEnemysActionAndEndsTheDrag) {
    struct Case {
        const char* what;
        bool hasAction;
    };
    for (const Case& c : std::vector<Case>{{"a skill to play", true}, {"nothing queued", false}}) {
        SCOPED_TRACE(c.what);
        lessonAt(700, kQuiet);
        EnemyWithSkill enemy;
        if (c.hasAction) {
            HeroShowAction* action = HeroShowAction::generateHeroAction(kShowDelay, &enemy);
            action->value = 2.0f;
            enemy.action.reset(action);
        }
        battle->setEnemyFighter(&enemy);
        const int id = touches.begin(cellCentre(2, 2));
        step(1, frameDt);
        ASSERT_TRUE(battle->isDragging());
        // Puts the battle in a status other than the move phase, so the return to kStatusMove is a
        // visible effect of the action. With nothing queued, both this status and the drag must
        // survive.
        battle->chageStatus(kStatusDragSwapped);
        battle->showNPCSKillTuto();
        EXPECT_EQ(enemy.asked, 1);
        if (c.hasAction) {
            EXPECT_FALSE(battle->isDragging());
            EXPECT_EQ(battle->getStatus(), kStatusMove);
            // The action holds the board while it plays.
            step(1, frameDt);
            EXPECT_FALSE(battle->boardInputAllowed());
            // Longer than the delay's value of 2, so the action has run out and the board accepts
            // input again.
            advance(2.5);
            EXPECT_TRUE(battle->boardInputAllowed());
        } else {
            EXPECT_TRUE(battle->isDragging());
            EXPECT_EQ(battle->getStatus(), kStatusDragSwapped);
        }
        // The enemy lives on this loop's stack, so the battle must let go of it before the
        // iteration ends.
        battle->setEnemyFighter(nullptr);
        touches.end(id);
        dropBattle();
    }
}
