/*
 * Exercises the match-three board of the battle: its geometry, drags, matches, refills, cascades,
 * blocks and ball changes. Boards are written as text rows with row 4 first and row 0 last; digits
 * are plain balls, small letters iced ones, capitals black ones, '#' a block and '.' an empty
 * cell. A test usually puts such a board into the move phase, starts work by a drag or a direct
 * call, steps frames until a status is reached, and reads back cells, counts, sounds and random
 * draws. The fighter, the touch injector and the sound log outlive a single battle, so tests that
 * play several renew what they compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/HeroShowAction.h"
#include "data/SkillConfig.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/BattleFixture.h"
#include "tests/support/GlContext.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "ui/movieclip/QFXMovieClipStage.h"

using testing_support::BattleFixture;
using Rows = std::vector<std::string>;

namespace {

// No line of three anywhere; every swap below is chosen against it.
const Rows kQuiet = {"123451", "345123", "512345", "234512", "451234"};

// A line of three of one kind anywhere on the rows (blocks and holes never count).
bool hasLine(const Rows& rows) {
    // Row r sits at text index 4 - r. All three ways of writing a ball map to the same number:
    // '3', 'c' and 'C' are 3, as 'c' - 'a' + 1 = 3. Anything else is 0.
    auto kindAt = [&](int c, int r) {
        const char ch = rows[static_cast<std::size_t>(4 - r)][static_cast<std::size_t>(c)];
        if (ch >= '1' && ch <= '5') return ch - '0';
        if (ch >= 'a' && ch <= 'e') return ch - 'a' + 1;
        if (ch >= 'A' && ch <= 'E') return ch - 'A' + 1;
        return 0;
    };
    // Looking right and up is enough, because the leftmost or lowest ball of a line sees the other
    // two. The limits c <= 3 and r <= 2 are tested first and keep c + 2 and r + 2 on the board.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            const int k = kindAt(c, r);
            // Without this skip, three holes or blocks side by side would compare equal as kind 0
            // and count as a line.
            if (!k) continue;
            if (c <= 3 && kindAt(c + 1, r) == k && kindAt(c + 2, r) == k) return true;
            if (r <= 2 && kindAt(c, r + 1) == k && kindAt(c, r + 2) == k) return true;
        }
    return false;
}

// "kind:size" of every group waiting in the dissolve queue, in queue order, with its combo index.
std::vector<std::string> queuedGroups(GameLayer* battle) {
    // The cast is unchecked, so the queue must hold HeroShowAction objects. "1:3#2" reads as three
    // balls of kind 1 that form the second combo.
    std::vector<std::string> out;
    for (engine::Object* object : *battle->dissolveQueue()) {
        auto* action = static_cast<HeroShowAction*>(object);
        out.push_back(std::to_string(action->ballKind) + ":" + std::to_string(action->balls->count()) + "#" +
                      std::to_string(action->comboIndex));
    }
    return out;
}

class BoardTest : public BattleFixture {
protected:
    // A battle in its move phase on the given rows.
    void movePhaseOn(const Rows& rows, float moveTime = 30.0f, uint32_t seed = 11) {
        // The order matters: the initial drop has to finish before the rows replace its random
        // balls, and the extra frame lets the battle run once on the new board. The seed is fixed
        // so that later refills repeat, and a moveTime of 0 gives a move whose time is already up.
        makeBattle(seed);
        dropIn(moveTime);
        setBoard(rows);
        step(1, frameDt);
    }
};

}  // namespace

// --- geometry ---

TEST_F(BoardTest, CellsAndTouchPointsFollowTheBoardGeometry) {
    // The two corner centres fix the pitch: (290 - 30) / 5 = 52 points across and (239 - 31) / 4 =
    // 52 points up.
    EXPECT_EQ(BallViewController::cellCentre(0, 0), engine::Point(30, 31));
    EXPECT_EQ(BallViewController::cellCentre(5, 4), engine::Point(290, 239));
    struct Case {
        float x, y;
        int column, row;
    };
    // With a pitch of 52 and centres at 30 and 31, cell (0,0) starts at x 4 and y 5, so the next
    // column begins at 56 and the next row at 57. Points outside the cells, such as (0,0) or
    // (400,300), come out as the nearest edge cell.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{400, 300, 5, 4}, Case{55.9f, 56.9f, 0, 0},
                          Case{56, 57, 1, 1}, Case{319, 267, 5, 4}}) {
        const BoardCellIndex cell = GameLayer::getBallPoint(c.x, c.y);
        EXPECT_EQ(cell.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(cell.row, c.row) << c.x << "," << c.y;
    }

    movePhaseOn(kQuiet);
    struct Touch {
        engine::Point at;
        bool picks;
    };
    // Because getBallPoint gives an edge cell even for a far point, picking a ball needs limits of
    // its own. The cells end at x 316 and y 265, and a touch still picks a little beyond that, up
    // to but not including 321 and 269.
    for (const Touch& t : {Touch{{320.9f, 100}, true}, Touch{{321, 100}, false}, Touch{{100, 268.7f}, true},
                           Touch{{100, 269}, false}}) {
        battle->handTouch(t.at);
        EXPECT_EQ(battle->isDragging(), t.picks) << t.at.x << "," << t.at.y;
        // Ends a drag the case may have started, so the next touch does not meet a ball that is
        // already held.
        battle->timeUpForBallMove();
    }
}

// --- the initial board ---

TEST_F(BoardTest, InitialBoardsHaveNoLineOfThreeAndRepeatBySeed) {
    // Many seeds are tried because a line in a random board would show up only for some of them.
    // The assertion prints the seed and the rows, which is enough to replay the failing board.
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        makeBattle(seed);
        const Rows rows = boardRows();
        ASSERT_FALSE(hasLine(rows)) << "seed " << seed << ": " << ::testing::PrintToString(rows);
        dropBattle();
        // Seeds 250, 500, 750 and 1000 are built a second time. Equal rows show that the board
        // comes from the seed and not from anything left by the battles in between.
        if (seed % 250 == 0) {
            makeBattle(seed);
            EXPECT_EQ(boardRows(), rows) << "seed " << seed;
            dropBattle();
        }
    }
}

TEST_F(BoardTest, InitialBallsDropInByRowAndTheDragCopyWaitsHidden) {
    makeBattle(5);
    // All 30 balls exist from the start, hidden and already marked as moving, so code that reads a
    // cell during the drop finds a ball there.
    int balls = 0;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) {
            BallViewController* ball = battle->ballAt(c, r);
            ASSERT_NE(ball, nullptr);
            EXPECT_FALSE(ball->isVisible());
            EXPECT_TRUE(ball->inMotion);
            ++balls;
        }
    EXPECT_EQ(balls, 30);
    // The copy that follows the finger is an extra ball outside the 30 cells. Its high z order
    // draws it over the board and its scale of 1.2 makes it larger than the ball it stands for.
    BallViewController* copy = battle->dragBall();
    EXPECT_EQ(battle->ballDictionary()->objectForKey("tempBall"), copy);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_TRUE(copy->isDragCopy);
    EXPECT_EQ(copy->kind, 1);
    EXPECT_EQ(copy->getZOrder(), 9999);
    EXPECT_FLOAT_EQ(copy->getScale(), 1.2f);
    EXPECT_EQ(copy->getParent(), battle);

    // Row r starts its 5-row drop 0.5 + 0.3 r s in and lands a few clip frames later.
    std::vector<double> landed(5, -1);
    double t = 0;
    // A row is timed by its ball in column 0, at the first frame where that ball is visible and at
    // rest; -1 means not landed yet. The frame cap ends the loop if the status never changes, and
    // the check after it then fails.
    for (int frame = 0; frame < 300 && battle->getStatus() == kStatusInitialDrop; ++frame) {
        step();
        t += kFrame;
        for (int r = 0; r < 5; ++r)
            if (landed[static_cast<std::size_t>(r)] < 0 && battle->ballAt(0, r)->isVisible() &&
                !battle->ballAt(0, r)->inMotion)
                landed[static_cast<std::size_t>(r)] = t;
    }
    EXPECT_EQ(battle->getStatus(), kStatusJoining);
    // Row 4, for example, starts at 0.5 + 0.3 x 4 = 1.7 s and has to land before 2.2 s.
    for (int r = 0; r < 5; ++r) {
        EXPECT_GT(landed[static_cast<std::size_t>(r)], 0.5 + 0.3 * r) << "row " << r;
        EXPECT_LT(landed[static_cast<std::size_t>(r)], 0.5 + 0.3 * r + 0.5) << "row " << r;
    }
    EXPECT_LT(t, 3.0) << "the drop ended by the landings, not the 5 s timer";
}

// --- drags ---

TEST_F(BoardTest, DragsSwapOnlyWithEnterableNeighbours) {
    struct Case {
        const char* name;
        Rows board;
        std::vector<std::pair<int, int>> path;
        Rows held;  // the board with the finger still down
        int swaps;
        bool blocked;
    };
    // Both boards differ from kQuiet in cell (1,1) alone: iced in the first, a block in the
    // second.
    const Rows iced = {"123451", "345123", "512345", "2a4512", "451234"};
    const Rows block = {"123451", "345123", "512345", "2#4512", "451234"};
    // In "diagonal" the 4 at (0,0) changes places with the 3 at (1,1), which turns the lowest rows
    // into 244512 and 351234. In "past ice, then on" the refused step leaves the drag alive, and
    // the following swap with (1,0) clears the blocked mark. A ball that is itself iced cannot be
    // picked up, so that path makes no swap and sets no mark.
    const std::vector<Case> cases = {
        {"diagonal", kQuiet, {{0, 0}, {1, 1}}, {"123451", "345123", "512345", "244512", "351234"}, 1, false},
        {"two cells at once", kQuiet, {{0, 0}, {2, 0}}, kQuiet, 0, false},
        {"into ice", iced, {{0, 0}, {1, 1}}, iced, 0, true},
        {"into a block", block, {{0, 0}, {1, 1}}, block, 0, true},
        {"past ice, then on",
         iced,
         {{0, 0}, {1, 1}, {1, 0}},
         {"123451", "345123", "512345", "2a4512", "541234"},
         1,
         false},
        {"from ice", iced, {{1, 1}, {2, 1}}, iced, 0, false},
        {"two swaps",
         kQuiet,
         {{0, 0}, {1, 0}, {2, 0}},
         {"123451", "345123", "512345", "234512", "514234"},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        movePhaseOn(c.board);
        engine::AudioEngine::getInstance().clearLog();
        // The finger stays down, because a release would end the drag and the checks below are
        // about the board while it is held.
        drag(c.path, false);
        EXPECT_EQ(boardRows(), c.held);
        const std::vector<std::string> played = effectsPlayed();
        // The swap sound plays once per swap, so counting it also catches a swap that was made and
        // then undone, which the rows alone would not show.
        EXPECT_EQ(std::count(played.begin(), played.end(), "move.wav"), c.swaps);
        EXPECT_EQ(battle->dragBall()->blocked, c.blocked);
        // The case that starts on ice holds no ball, hence the guard. While a ball is held, the
        // real one stays in its cell at opacity 76 of 255 and the copy is shown.
        if (battle->isDragging()) {
            EXPECT_EQ(battle->selectedBall()->getOpacity(), 76);
            EXPECT_TRUE(battle->dragBall()->isVisible());
        }
        // The finger is lifted before the battle goes, and a new injector starts the next case
        // without any remembered touch.
        touches.cancel(1);
        touches = testing_support::TouchInjector();
        dropBattle();
    }
}

TEST_F(BoardTest, ADragWithoutASwapEndsQuietlyUnlessTimeIsUp) {
    movePhaseOn(kQuiet, 30);
    // Press and move stay inside one cell, so no swap happens. The release must then restore the
    // opacity and leave the move phase running.
    drag({{2, 2}, {2, 2}});
    EXPECT_FALSE(battle->isDragging());
    EXPECT_EQ(battle->getStatus(), kStatusMove);
    EXPECT_EQ(battle->selectedBall(), nullptr);
    EXPECT_EQ(battle->ballAt(2, 2)->getOpacity(), 255);
    dropBattle();

    touches = testing_support::TouchInjector();
    // With the time used up the same kind of release examines the board. kQuiet has no line, so
    // nothing dissolves and the battle goes straight on to the attack.
    movePhaseOn(kQuiet, 0);
    drag({{2, 2}});
    EXPECT_EQ(battle->getStatus(), kStatusAttackStart) << "no time left: the board is examined";
}

TEST_F(BoardTest, ASwapThatCompletesARunShakesItWhileTheFingerDrags) {
    // The 1 at (0,0) moving right joins the 1s at (2,0) and (3,0).
    movePhaseOn({"123451", "345123", "512345", "234512", "141134"});
    drag({{0, 0}}, false);
    // The move is sent as a raw touch, not through drag, so that the test controls how many frames
    // pass during the flight.
    touches.move(1, cellCentre(1, 0));
    // Half-way through the 0.1 s flight the ball moving right is above the line: the second control
    // point sits 50 points above the midpoint, which gives 3/8 of 50 at the middle of the curve.
    step(3);
    BallViewController* moving = battle->selectedBall();
    // Both ends of the flight lie at y 31, so the middle is expected at 31 + 18.75 = 49.75. The
    // tolerance allows for a frame that does not fall exactly on the half-way point.
    EXPECT_NEAR(moving->getPositionY(), 31 + 18.75f, 2.5f);
    step(6);
    EXPECT_EQ(boardRows()[4], "411134");
    // The clip plays in place of the ball, which is why a shaking ball is itself invisible. The 4
    // that was pushed to (0,0) belongs to no run and stays as it was.
    for (int c = 1; c <= 3; ++c) {
        BallViewController* ball = battle->ballAt(c, 0);
        EXPECT_EQ(ball->subStatus, 1) << c;
        ASSERT_NE(ball->runningClip(), nullptr) << c;
        EXPECT_EQ(ball->runningClip()->getName(), "shake.new");
        EXPECT_FALSE(ball->isVisible());
    }
    EXPECT_EQ(battle->ballAt(0, 0)->subStatus, 0);
    // A completed run only shakes while the finger is down, so the player can go on dragging. The
    // release is what starts the dissolve.
    EXPECT_EQ(battle->getStatus(), kStatusDragSwapped);
    touches.end(1);
    EXPECT_EQ(battle->getStatus(), kStatusDissolving);
}

TEST_F(BoardTest, ATouchHoldDuringADragEndsTheMove) {
    movePhaseOn({"123451", "345123", "512345", "234512", "141134"});
    drag({{0, 0}, {1, 0}}, false);
    ASSERT_TRUE(battle->isDragging());
    // Switching touches off ends the drag at once, without a frame in between, and counts as a
    // release: the swap has already completed a run, so the board goes on to dissolve.
    engine::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(false);
    EXPECT_FALSE(battle->isDragging());
    EXPECT_EQ(battle->getStatus(), kStatusDissolving);
    // The dispatcher is shared by the process. Left off, it would swallow the touches of later
    // tests.
    engine::Director::getInstance()->getTouchDispatcher()->setDispatchEvents(true);
}

// --- matches ---

TEST_F(BoardTest, RunsFormGroupsByKindAndFloodFill) {
    struct Case {
        const char* name;
        Rows board;
        std::vector<std::string> groups;
    };
    // A group is made of balls that lie in runs, joined where they touch. In "an L is one group"
    // the 1 at (1,2) touches the upright but is in no line of three, so the size is 5 and not 6.
    // In the last case the four 1s of row 0 are found before the three of row 4, so they get combo
    // 1.
    const std::vector<Case> cases = {
        {"iced ball matches with its colour", {"123451", "345123", "512345", "234512", "a11534"}, {"1:3#1"}},
        {"a block never matches", {"123451", "345123", "512345", "234512", "1#1534"}, {}},
        {"black ball matches by its kind", {"123451", "345123", "512345", "234512", "1A1534"}, {"1:3#1"}},
        {"an L is one group", {"123451", "345123", "112345", "134512", "111534"}, {"1:5#1"}},
        {"two touching Ls are one group", {"452345", "345234", "123111", "134123", "111145"}, {"1:10#1"}},
        {"five in a row", {"123451", "345123", "512345", "234512", "222224"}, {"2:5#1"}},
        {"two stacked runs", {"123451", "345123", "512345", "333512", "333214"}, {"3:6#1"}},
        {"kinds in order, then fill", {"123451", "345123", "555345", "234512", "111224"}, {"1:3#1", "5:3#2"}},
        {"apart runs of a kind, the first found first",
         {"111451", "345123", "512345", "234512", "451111"},
         {"1:4#1", "1:3#2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        movePhaseOn(c.board);
        battle->check();
        EXPECT_EQ(queuedGroups(battle), c.groups);
        // Without a group the examination leaves the move phase as it is, since the move still has
        // time.
        EXPECT_EQ(battle->getStatus(), c.groups.empty() ? kStatusMove : kStatusDissolving);
        dropBattle();
    }
}

TEST_F(BoardTest, GroupsCountBallsCombosAndSoundsWithTheDoubleEffect) {
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "doubled" : "plain");
        // Counts add up in the fighter, so the second round needs a new one, and the sound log is
        // emptied for the same reason.
        fighter = testing_support::FakeFighter();
        fighter.doubled = doubled;
        engine::AudioEngine::getInstance().clearLog();
        movePhaseOn({"123451", "345123", "512345", "234512", "222224"});
        battle->check();
        // The refill status comes after the dissolve has finished, so the counts are complete, and
        // before new balls could form another group and add to them.
        ASSERT_TRUE(stepUntilStatus(kStatusRefill, 600));
        // Slots 1 to 5 count balls by kind and slot 6 counts combos. The effect doubles both
        // numbers here, 5 to 10 and 1 to 2, while the combo index stays 1 and the sound plays
        // once.
        EXPECT_EQ(fighter.counts[2], doubled ? 10 : 5);
        EXPECT_EQ(fighter.counts[6], doubled ? 2 : 1);
        ASSERT_EQ(battle->combos.size(), 1u);
        EXPECT_EQ(battle->combos[0], std::make_pair(1, doubled));
        // SP: 2/3 per combo in the fake; an unchanged value still gives 1.
        EXPECT_EQ(battle->spGains, std::vector<int>{doubled ? 1 : 1});
        const std::vector<std::string> played = effectsPlayed();
        EXPECT_EQ(std::count(played.begin(), played.end(), "combo2.wav"), 1);
        dropBattle();
    }
}

TEST_F(BoardTest, GroupsOfAMovePlayInOrderWithTheirComboSounds) {
    // Found bottom row first, played by kind: 1, 3, 5.
    movePhaseOn({"111234", "234512", "333451", "451234", "555123"});
    engine::AudioEngine::getInstance().clearLog();
    battle->check();
    // The board has 1s in row 4, 3s in row 2 and 5s in row 0. Ordering by position from the bottom
    // would give 5, 3, 1, so this tells the two orders apart.
    EXPECT_EQ(queuedGroups(battle), (std::vector<std::string>{"1:3#1", "3:3#2", "5:3#3"}));
    ASSERT_TRUE(stepUntilStatus(kStatusRefill, 900));
    std::vector<std::string> combos;
    for (const std::string& name : effectsPlayed())
        if (name.rfind("combo", 0) == 0) combos.push_back(name);
    // The sound number runs one ahead of the combo index: combo 1 plays combo2.wav.
    EXPECT_EQ(combos, (std::vector<std::string>{"combo2.wav", "combo3.wav", "combo4.wav"}));
    EXPECT_EQ(battle->combos, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, false}}));
    EXPECT_EQ(fighter.counts[1], 3);
    EXPECT_EQ(fighter.counts[3], 3);
    EXPECT_EQ(fighter.counts[5], 3);
}

namespace {
// Records unlocks in place of a real skill. The config pointer does not own its object, so the
// test's Retained holder has to outlive the battle's use of it.
class ShapeSkill : public BoardShapeSkill {
public:
    const SkillConfig* shapeConfig() const override { return config; }
    void unlockByShape() override { ++unlocked; }
    SkillConfig* config = nullptr;
    int unlocked = 0;
};
}  // namespace

TEST_F(BoardTest, ASquareInsideAGroupUnlocksAWaitingShapeSkill) {
    engine::Retained<SkillConfig> config(SkillConfig::generateByAmf(
        testing_support::amf(R"({"gid": 9, "needTu": 1, "xWidth": 2, "yHeight": 2})")));
    ASSERT_TRUE(config);
    ShapeSkill square;
    square.config = config.get();
    engine::Retained<SkillConfig> wide(SkillConfig::generateByAmf(
        testing_support::amf(R"({"gid": 10, "needTu": 1, "xWidth": 4, "yHeight": 2})")));
    ShapeSkill tooWide;
    tooWide.config = wide.get();
    // The 3s fill columns 0 to 2 of rows 0 and 1. A 2 x 2 shape fits into that, a shape 4 wide
    // does not.
    fighter.waiting = {&square, &tooWide};
    movePhaseOn({"123451", "345123", "512345", "333512", "333214"});
    battle->check();
    ASSERT_TRUE(stepUntilStatus(kStatusRefill, 600));
    // The 2 x 2 shape fits at two places in the 3 x 2 group, yet the skill is unlocked once.
    EXPECT_EQ(square.unlocked, 1);
    EXPECT_EQ(tooWide.unlocked, 0);
    EXPECT_EQ(battle->refreshedIcons, (std::vector<BoardShapeSkill*>{&square}));
}

// --- refill ---

TEST_F(BoardTest, ARefillFallsPastABlockAndLeavesIt) {
    makeBattle(11);
    dropIn();
    // Column 0 from the bottom is a hole, a block, then 2, 4 and 3. The 2 passes the block from
    // row 2 to row 0, the 4 goes to row 2, the 3 from row 4 to row 3, and a new ball fills row 4.
    // The 3 moves a single row but still gets a drop of 2, like the first faller.
    setBoard({"323451", "445123", "212345", "#34512", ".51234"});
    BallViewController* fromRow2 = battle->ballAt(0, 2);
    BallViewController* fromRow4 = battle->ballAt(0, 4);
    BallViewController* blockBall = battle->ballAt(0, 1);
    battle->moveAction();
    EXPECT_EQ(battle->getStatus(), kStatusDropping);
    EXPECT_EQ(battle->ballAt(0, 0), fromRow2);
    EXPECT_EQ(battle->ballAt(0, 1), blockBall);
    EXPECT_EQ(battle->ballAt(0, 3), fromRow4);
    // Every faller of the column drops by the first faller's rows.
    EXPECT_FLOAT_EQ(fromRow2->dropOrigin.y, 2);
    EXPECT_FLOAT_EQ(fromRow4->dropOrigin.y, 2);
    ASSERT_NE(battle->ballAt(0, 4), nullptr);
    EXPECT_TRUE(battle->recycledBalls()->empty());
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 300));
    EXPECT_EQ(boardRows()[3][0], '#');
}

TEST_F(BoardTest, ChapterKindsRefillWithTwoDrawsPerBall) {
    // The chapter's kinds have to be in place before the battle is made.
    useChapterBlocks("2,4");
    makeBattle(11);
    dropIn();
    setBoard({"......", "......", "512345", "234512", "451234"});
    ASSERT_TRUE(battle->hasChapterKinds());
    // A second generator started from the same state repeats the battle's draws, so the test can
    // predict each kind instead of storing a list of them.
    CustomerRandom twin;
    twin.seed = random->seed;
    const int before = drawsMade();
    battle->moveAction();
    EXPECT_EQ(drawsMade() - before, 24);
    // New balls fill column by column, bottom up: rows 3 and 4 of each column.
    for (int c = 0; c < 6; ++c)
        for (int r = 3; r < 5; ++r) {
            // The first of a ball's two draws is thrown away here because it does not decide the
            // kind; the second does, even for 2 and odd for 4. Twelve new balls thus use 24 draws,
            // and skipping one would shift all the kinds after it.
            twin.rand_int();
            const int expected = twin.rand_int() % 2 == 0 ? 2 : 4;
            EXPECT_EQ(battle->ballAt(c, r)->kind, expected) << c << "," << r;
        }
}

// --- cascades ---

namespace {
// The swap (1,2) <-> (0,2) completes column 0; its fall completes row 0.
const Rows kCascade = {"345123", "251234", "514512", "145345", "122451"};

// Holds what one battle shows to the outside, so that two runs can be compared field by field.
struct Outcome {
    std::vector<int> statuses;
    Rows rows;
    std::vector<int> counts;
    int draws;
    std::vector<std::string> effects;
};
}  // namespace

class CascadeTest : public BoardTest {
protected:
    // Plays the same drag with the same seed and varies just the frame length and the move time.
    // After the swap column 0 has 1s in rows 0 to 2. When they dissolve, the 2 from row 3 falls to
    // row 0 and joins the two 2s there, which is the second group.
    Outcome play(double dt, float moveTime) {
        frameDt = dt;
        fighter = testing_support::FakeFighter();
        engine::AudioEngine::getInstance().clearLog();
        touches = testing_support::TouchInjector();
        movePhaseOn(kCascade, moveTime, 4242);
        // Taken after the board is set, so the draws of the initial board are left out.
        const int drawsBefore = drawsMade();
        drag({{1, 2}, {0, 2}});
        Outcome out;
        // With time left the battle returns to the move phase, otherwise it goes on to the attack,
        // so the status to wait for depends on moveTime. The limit is about 20 s of frames
        // whatever dt is.
        out.statuses =
            statusesUntil(moveTime >= 1 ? kStatusMove : kStatusAttackStart, static_cast<int>(20 / dt));
        out.rows = boardRows();
        out.counts.assign(fighter.counts, fighter.counts + 7);
        out.draws = drawsMade() - drawsBefore;
        out.effects = effectsPlayed();
        // A ball stores its own column and row beside its place in the board. After swaps and
        // falls the two have to agree, or a later touch or match would act on the wrong cell.
        int keys = 0;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 5; ++r) {
                BallViewController* ball = battle->ballAt(c, r);
                if (ball && ball->ballColumn == c && ball->ballRow == r) ++keys;
            }
        EXPECT_EQ(keys, 30) << "every cell holds its own ball";
        dropBattle();
        return out;
    }
};

TEST_F(CascadeTest, ARefillThatCompletesARunCascadesUntilTheBoardIsStill) {
    const Outcome timeLeft = play(kFrame, 30);
    // Each run of 7, 8, 9 is one dissolve, refill and drop. It appears twice, once per group,
    // before 4 returns to the move phase.
    EXPECT_EQ(timeLeft.statuses, (std::vector<int>{7, 8, 9, 7, 8, 9, 4}));
    EXPECT_EQ(timeLeft.counts[1], 3);
    EXPECT_EQ(timeLeft.counts[2], 3);
    EXPECT_EQ(timeLeft.counts[6], 2);
    EXPECT_EQ(timeLeft.draws, 6) << "three new balls per refill, one draw each";
    EXPECT_FALSE(hasLine(timeLeft.rows));

    // The time runs out while the first group dissolves: the cascade still plays out.
    const Outcome timeUp = play(kFrame, 0.25f);
    EXPECT_EQ(timeUp.statuses, (std::vector<int>{7, 8, 9, 7, 8, 9, 10}));
}

TEST_F(CascadeTest, TheSameSeedAndDragsGiveTheSameBattleAtAnyFrameRate) {
    const Outcome first = play(kFrame, 30);
    const Outcome again = play(kFrame, 30);
    // Frames twice as long change when things are drawn, but must not change the order of statuses
    // or the number of draws. One extra draw would alter the refilled balls.
    const Outcome slow = play(1.0 / 30, 30);
    for (const Outcome* other : {&again, &slow}) {
        EXPECT_EQ(other->statuses, first.statuses);
        EXPECT_EQ(other->rows, first.rows);
        EXPECT_EQ(other->counts, first.counts);
        EXPECT_EQ(other->draws, first.draws);
        EXPECT_EQ(other->effects, first.effects);
    }
    // Keeps the comparison above from passing on empty sound lists.
    EXPECT_NE(std::find(first.effects.begin(), first.effects.end(), "move.wav"), first.effects.end());
}

// --- blocks and skill changes ---

TEST_F(BoardTest, BlocksCrumbleAtTheRoundStartTheirLifetimeAllows) {
    // Two blocks stand in column 2. The one in row 1 keeps the lifetime setBoard gave it and goes
    // at the first call, while the one in row 2 is made to last longer.
    movePhaseOn({"123451", "345123", "51#345", "23#512", "451234"});
    battle->ballAt(2, 2)->blockLife = 2;
    engine::AudioEngine::getInstance().clearLog();
    // Called as the round start calls it, in a status of no work of its own.
    battle->chageStatus(kStatusNever6);
    ASSERT_TRUE(battle->checkHasBallChangeActionBeforRound());
    HeroShowAction* crumble = battle->preRoundAction();
    ASSERT_NE(crumble, nullptr);
    EXPECT_EQ(crumble->actionType, kShowBallDis);
    EXPECT_EQ(crumble->ballKind, 6);
    EXPECT_EQ(crumble->balls->count(), 1u);
    // The ball leaves its cell as soon as the action is made, before the crumbling has played, and
    // waits in the recycled list.
    EXPECT_EQ(battle->ballAt(2, 1), nullptr);
    EXPECT_EQ(battle->recycledBalls()->count(), 1u);
    int frames = 0;
    // The round may start once the action has played out. The cap turns an action that does not
    // finish into a failure instead of an endless loop.
    while (battle->hasActionBeforeRound() && frames < 600) {
        step();
        ++frames;
    }
    EXPECT_LT(frames, 600);
    EXPECT_EQ(battle->preRoundAction(), nullptr);
    const std::vector<std::string> played = effectsPlayed();
    EXPECT_NE(std::find(played.begin(), played.end(), "shackle.wav"), played.end());
    // Crumbling blocks are not a match: no combo sound is played and no ball or combo is counted.
    for (const std::string& name : played) EXPECT_EQ(name.rfind("combo", 0), std::string::npos) << name;
    for (int kind = 0; kind < 7; ++kind) EXPECT_EQ(fighter.counts[kind], 0);

    // Lifetime 2: two more round starts pass, the third takes it.
    EXPECT_EQ(battle->ballAt(2, 2)->blockLife, 1);
    EXPECT_FALSE(battle->checkHasBallChangeActionBeforRound());
    EXPECT_NE(battle->ballAt(2, 2), nullptr);
    EXPECT_TRUE(battle->checkHasBallChangeActionBeforRound());
    EXPECT_EQ(battle->ballAt(2, 2), nullptr);
}

TEST_F(BoardTest, BallChangeRulesFollowTheBallsState) {
    struct Case {
        const char* name;
        char cell;
        bool locked, pending;
        int from, to;
        bool expected;
    };
    // As the source kind, 6 means blocks and 0 means any ball that is not a block. A lock protects
    // a ball but not a block, and ice protects a ball even when its kind matches.
    const std::vector<Case> cases = {
        {"from 6 takes a block", '#', false, false, 6, 1, true},
        {"from 6 takes a locked block", '#', true, false, 6, 1, true},
        {"from 6 passes a plain ball", '3', false, false, 6, 1, false},
        {"locked", '3', true, false, 3, 1, false},
        {"same kind", '3', false, false, 3, 3, false},
        {"change pending", '3', false, true, 3, 1, false},
        {"iced", 'c', false, false, 3, 1, false},
        {"its kind", '3', false, false, 3, 1, true},
        {"another kind", '3', false, false, 2, 1, false},
        {"from 0 takes any ball", '3', false, false, 0, 1, true},
        {"from 0 passes a block", '#', false, false, 0, 1, false},
        {"a black ball by its kind", 'C', false, false, 3, 1, true},
    };
    movePhaseOn(kQuiet);
    for (const Case& c : cases) {
        // The rows are copied afresh for each case, and both flags are set explicitly, so no case
        // inherits state from the one before. rows[4][0] is cell (0,0).
        Rows rows = kQuiet;
        rows[4][0] = c.cell;
        setBoard(rows);
        BallViewController* ball = battle->ballAt(0, 0);
        ball->locked = c.locked;
        ball->changePending = c.pending;
        EXPECT_EQ(ball->canBeChangeType(c.from, c.to), c.expected) << c.name;
    }
}

TEST_F(BoardTest, ChangeBallPicksThroughTheSystemGeneratorOnlyForThePlayer) {
    movePhaseOn(kQuiet);
    const uint32_t battleSeed = random->seed;
    auto pick = [&](uint64_t systemSeed) {
        engine::Random::shared().seed(systemSeed);
        // Asks for three balls of kind 1 to become kind 2. The call chooses them without changing
        // them yet, which is why they still read as kind 1 and why the same system seed can give
        // the same pick again.
        engine::Array* balls = battle->changeBall(&fighter, 3, 1, 2);
        std::vector<std::pair<int, int>> cells;
        if (balls)
            for (engine::Object* object : *balls) {
                auto* ball = static_cast<BallViewController*>(object);
                EXPECT_EQ(ball->kind, 1);
                cells.emplace_back(ball->ballColumn, ball->ballRow);
            }
        return cells;
    };
    const auto first = pick(99);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ((std::set<std::pair<int, int>>(first.begin(), first.end()).size()), 3u);
    EXPECT_EQ(pick(99), first);
    EXPECT_EQ(random->seed, battleSeed) << "the battle generator is untouched";
    // Fewer candidates than asked: all of them.
    engine::Array* all = battle->changeBall(&fighter, 30, 1, 2);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->count(), 6u);

    testing_support::FakeFighter enemy;
    battle->setEnemyFighter(&enemy);
    // The request comes from the enemy's side, so no balls are chosen, although the board still
    // has candidates.
    EXPECT_EQ(battle->changeBall(&enemy, 3, 1, 2), nullptr);
}

TEST(LrandIndex, StaysInsideTheListForTheLargestDraws) {
    // The largest draw in single precision would give n.
    EXPECT_EQ(static_cast<int>(static_cast<float>(2147483647L) * (1.0f / 2147483648.0f) * 7), 7);
    engine::Random::shared().seed(1);
    for (int i = 0; i < 2000; ++i) {
        // With a list of 7 the valid indices are 0 to 6; a result of 7 would read past the end.
        const int index = rilo_lrand48Index(7);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 7);
    }
    // An empty list also gives 0, which is no valid index there, so a caller has to check for an
    // empty list first.
    EXPECT_EQ(rilo_lrand48Index(0), 0);
}

// --- faults ---

TEST_F(BoardTest, BadChapterBlocksAreLoggedAndIgnored) {
    // The texts cover a kind out of range, zero, a word, too many kinds and an empty entry. The
    // fourth is refused although each of its numbers would be a valid kind.
    for (const char* text : {"2,9", "0", "x", "1,2,3,4,5", "2,,4"}) {
        SCOPED_TRACE(text);
        testing_support::LogCapture log;
        useChapterBlocks(text);
        makeBattle(3);
        // One bad entry discards the whole list: "2,9" does not leave a board of 2s, but falls
        // back to the plain kinds 1 to 5.
        EXPECT_FALSE(battle->hasChapterKinds());
        EXPECT_TRUE(log.mentions("chapter 7")) << ::testing::PrintToString(log.lines());
        for (const std::string& row : boardRows())
            for (char c : row) EXPECT_TRUE(c >= '1' && c <= '5') << row;
        dropBattle();
    }
    useChapterBlocks("2,4");
    makeBattle(3);
    EXPECT_TRUE(battle->hasChapterKinds());
    for (const std::string& row : boardRows())
        for (char c : row) EXPECT_TRUE(c == '2' || c == '4') << row;
}

class MissingAssetTest : public BoardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingAssetTest, AMoveStillDissolvesRefillsAndReturns) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    // The file is removed from a private copy, so the package other tests read stays whole. The
    // search path must point at the copy before the battle is made, because loading starts there.
    fs::copy(RILO_TEST_PACKAGE_DIR, dir.path(), fs::copy_options::recursive);
    // Proves the file was there. With a wrong name the test would run on a complete package and
    // show nothing.
    ASSERT_TRUE(fs::remove(dir.file(GetParam())));
    engine::FileUtils::getInstance().setSearchPaths({dir.path()});
    testing_support::LogCapture log;
    movePhaseOn(kCascade);
    drag({{1, 2}, {0, 2}});
    EXPECT_EQ(battle->getStatus(), kStatusDissolving);
    // The steps of a move wait for animations to end, so a clip or effect that could not be loaded
    // must still count as finished, or the battle would stay in one status.
    EXPECT_TRUE(stepUntilStatus(kStatusMove, 1500));
    EXPECT_FALSE(hasLine(boardRows()));
    EXPECT_GT(fighter.counts[6], 0);
}

INSTANTIATE_TEST_SUITE_P(Files, MissingAssetTest,
                         ::testing::Values("game/game.ani", "game/game.png", "pyro/fight/ball3.pd"));

// --- drawn ---

class DrawnBoardTest : public BoardTest {
protected:
    // Set in the constructor, which GoogleTest runs before SetUp, so the option is known when the
    // fixture sets itself up.
    DrawnBoardTest() { options_.withGl = true; }
};

TEST_F(DrawnBoardTest, TheBoardDrawsItsBallsInTheirColours) {
    movePhaseOn(kQuiet);
    step();
    testing_support::PixelGrid frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 640);
    // The frame has 2 pixels per point and its rows count from the top, while the board counts
    // from the bottom. Cell (0,0) with centre (30,31) is therefore read at x 60 + 12 = 72 and y
    // 960 - 62 - 1 = 897.
    auto pixel = [&](int column, int row) {
        const engine::Point p = cellCentre(column, row);
        // A little right of the centre, clear of the highlight.
        return frame.at(static_cast<int>(p.x * 2) + 12, 960 - static_cast<int>(p.y * 2) - 1);
    };
    struct Colour {
        int r, g, b;
    };
    // Indexed by ball kind; entry 0 fills the slot so that kinds 1 to 5 can be used directly.
    const Colour kinds[6] = {{0, 0, 0},          {0xe0, 0x30, 0x30}, {0x30, 0xc0, 0x40},
                             {0x30, 0x70, 0xf0}, {0xf0, 0xd0, 0x20}, {0xb0, 0x40, 0xe0}};
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 5; ++row) {
            const int kind = battle->ballAt(column, row)->kind;
            const testing_support::Rgba got = pixel(column, row);
            EXPECT_NEAR(got.r, kinds[kind].r, 6) << column << "," << row;
            EXPECT_NEAR(got.g, kinds[kind].g, 6) << column << "," << row;
            EXPECT_NEAR(got.b, kinds[kind].b, 6) << column << "," << row;
        }
    // Between the cells the board's background shows ("game/ball_game_bg.jpg", 2A2238).
    const testing_support::Rgba gap = frame.at(4, 960 - 4);
    EXPECT_NEAR(gap.r, 0x2A, 6);
    EXPECT_NEAR(gap.g, 0x22, 6);
    EXPECT_NEAR(gap.b, 0x38, 6);
}

TEST_F(BoardTest, BallsTakenOffBySkillsRefillInTheMovePhaseUnlessTheBoardIsHeld) {
    makeBattle(11);
    dropIn();
    // The hold is set before the hole is made, so that no frame can refill it first. The flag
    // lives in a shared object and has to be cleared again below, or it would hold the boards of
    // later tests.
    GameData::getInstance()->boardHold = true;
    setBoard({"123451", "3.5123", "512345", "234512", "451234"});
    step(5);
    EXPECT_EQ(battle->getStatus(), kStatusMove);
    EXPECT_FALSE(battle->boardInputAllowed());
    EXPECT_EQ(battle->ballAt(1, 3), nullptr) << "held: no refill";

    GameData::getInstance()->boardHold = false;
    step();
    EXPECT_EQ(battle->getStatus(), kStatusDropping);
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 300));
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) EXPECT_NE(battle->ballAt(c, r), nullptr) << c << "," << r;
    // One more frame runs after the return to the move phase before input is expected to be open
    // again.
    step();
    EXPECT_TRUE(battle->boardInputAllowed());
}
