/*
 * Checks the hint that appears when the player stays idle: which ball it proposes, the path it
 * takes and how that path is drawn. Each test puts a known board into a battle, then either lets
 * the idle time pass or asks the layer for a hint directly, and reads back the path and the
 * sprites. The choice of ball depends on a counter of examined pairs that outlives a battle, so
 * expectations are worked out from that counter just before each search.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/MoveHelperLayer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/support/BattleFixture.h"
#include "tests/support/ScreenShot.h"

using testing_support::BattleFixture;
using testing_support::ScreenShot;
using Rows = std::vector<std::string>;
using Cells = std::vector<std::pair<int, int>>;

namespace {

// Kinds 2 to 5 laid so that no two neighbours match, with the given cells written over them.
Rows boardWith(const std::map<std::pair<int, int>, char>& cells) {
    Rows rows;
    // Rows are listed from the top, so the first string is row 4 and the last is row 0, while
    // cells are given as column and row counted from the bottom.
    for (int row = 4; row >= 0; --row) {
        std::string text;
        for (int column = 0; column < 6; ++column) {
            auto it = cells.find({column, row});
            // A step right changes the sum by 1 and a step up by 2, and neither is a multiple of
            // 4, so neighbours always differ. Cell (3, 2) gives (3 + 4) % 4 = 3 and so kind 5.
            text += it != cells.end() ? it->second : static_cast<char>('2' + (column + 2 * row) % 4);
        }
        rows.push_back(text);
    }
    return rows;
}

// A pair of 1s at (3, 2) and (4, 2), whose line is completed at (2, 2), and two 1s to bring there:
// (2, 0) at distance 4 and (0, 4) at distance 8.
const Rows kTwoMovers = boardWith({{{3, 2}, '1'}, {{4, 2}, '1'}, {{2, 0}, '1'}, {{0, 4}, '1'}});
// A path holds its start and its target, so this one has two segments and the far one four. The
// far path goes sideways first and then down. The distances named above are 0 + 2 * 2 = 4 and 2 *
// 2 + 2 * 2 = 8.
const Cells kNearPath = {{2, 0}, {2, 1}, {2, 2}};
const Cells kFarPath = {{0, 4}, {1, 4}, {2, 4}, {2, 3}, {2, 2}};

class MoveHintTest : public BattleFixture {
protected:
    // Static because it is called for the base class's constructor argument, before the fixture
    // itself exists.
    static Options drawn() {
        Options options;
        options.withGl = true;
        return options;
    }
    MoveHintTest() : BattleFixture(drawn()) {}

    void movePhaseOn(const Rows& rows, uint32_t seed = 5) {
        // The order matters: the new battle's own balls have to drop in first, then the known
        // board replaces them, and one frame lets the battle take it up.
        makeBattle(seed);
        dropIn(30.0f);
        setBoard(rows);
        step(1, frameDt);
    }
    MoveHelperLayer* hint() const { return battle->moveHelperLayer(); }
    Cells path() const {
        Cells cells;
        // The vector stays empty when there is no path, which is what the cases without a hint
        // compare with.
        testing_support::hintedPath(battle, cells);
        return cells;
    }
    // The path the next examined pair gets on kTwoMovers: odd counts pick the nearest mover.
    static const Cells& expectedNext() {
        // Adds 1 because the counter shows pairs already examined. It has to be called before the
        // search, since afterwards the parity has moved on and the other path would be returned.
        return (MoveHelperLayer::examinedPairs() + 1) % 2 == 1 ? kNearPath : kFarPath;
    }
    std::vector<engine::Sprite*> drawn(const char* picture) const {
        // The cache gives the same texture object for the same name, so comparing pointers tells
        // which picture a sprite shows.
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(picture);
        std::vector<engine::Sprite*> found;
        for (engine::Node* child : hint()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && texture && sprite->getTexture() == texture) found.push_back(sprite);
        }
        return found;
    }
};

}  // namespace

TEST_F(MoveHintTest, TheLayerSitsAboveTheBoardWithTouchOff) {
    makeBattle(3);
    ASSERT_NE(hint(), nullptr);
    EXPECT_EQ(hint()->getParent(), battle);
    EXPECT_EQ(hint()->getZOrder(), 100000000);
    EXPECT_EQ(hint()->getTouchPriority(), -100000000);
    EXPECT_FALSE(hint()->isTouchEnabled());
}

TEST_F(MoveHintTest, AfterThreeIdleSecondsAPathIsDrawnOneSegmentEveryFifthOfASecond) {
    movePhaseOn(kTwoMovers);
    const Cells expected = expectedNext();
    // 2.7 and then 3.1 seconds in all enclose the limit of three seconds from both sides, with
    // room for the length of a frame.
    advance(2.7);
    EXPECT_FALSE(battle->moveHintShown());
    advance(0.4);
    ASSERT_TRUE(battle->moveHintShown());
    EXPECT_EQ(path(), expected);
    // The path is chosen at once, but its first segment is drawn only after the first 0.2 s.
    EXPECT_EQ(hint()->getChildrenCount(), 0u);

    // Every 0.2 s: a start, a line and the segment's end.
    const std::size_t segments = expected.size() - 1;
    for (std::size_t drawnSoFar = 1; drawnSoFar <= segments; ++drawnSoFar) {
        advance(MoveHelperLayer::kSegmentSeconds);
        EXPECT_EQ(hint()->drawnSegments(), static_cast<int>(drawnSoFar));
        EXPECT_EQ(hint()->getChildrenCount(), 3 * drawnSoFar);
    }
    // Well past the last segment: the drawing must stop there and not begin again.
    advance(1.0);
    EXPECT_EQ(hint()->getChildrenCount(), 3 * segments);
    ASSERT_EQ(drawn("game/moveend.png").size(), 1u);
    EXPECT_EQ(drawn("game/moveline.png").size(), segments);
    // The end sits on the target ball, turned by the last step: up 180, down 0.
    engine::Sprite* end = drawn("game/moveend.png")[0];
    EXPECT_EQ(end->getPosition(), battle->ballAt(2, 2)->getPosition());
    EXPECT_FLOAT_EQ(end->getRotation(), expected == kNearPath ? 180.0f : 0.0f);

    ScreenShot shot("move_hint");
    ASSERT_TRUE(shot.ok());
    // The last line lies between (2, 1) or (2, 3) and (2, 2), turned upright.
    const engine::Point lineAt = (battle->ballAt(expected[segments - 1].first, expected[segments - 1].second)
                                      ->getPosition() +
                                  battle->ballAt(2, 2)->getPosition()) *
                                 0.5f;
    // The searched strip is 4 wide and 40 high, centred between the last two balls, where an
    // upright line crosses it. The tolerance leaves room for blended edges.
    EXPECT_GT(shot.countNear(engine::Rect(lineAt.x - 2, lineAt.y - 20, 4, 40), testing_support::rgbFromHex(0xFFDC50),
                             60),
              0);

    // Leaving the move phase hides it all.
    battle->chageStatus(kStatusRefill);
    step(1, frameDt);
    EXPECT_FALSE(battle->moveHintShown());
    EXPECT_EQ(hint()->getChildrenCount(), 0u);
    EXPECT_TRUE(hint()->pathColumns().empty());
}

TEST_F(MoveHintTest, SuccessiveHintsAlternateNearestAndFarthestAcrossBattles) {
    movePhaseOn(kTwoMovers);
    std::vector<Cells> seen, expected;
    for (int i = 0; i < 3; ++i) {
        // The expectation is stored before showMove, which advances the counter it depends on.
        expected.push_back(expectedNext());
        hint()->showMove();
        seen.push_back(path());
    }
    // A new battle carries on from the count the last one left.
    dropBattle();
    movePhaseOn(kTwoMovers, 9);
    expected.push_back(expectedNext());
    hint()->showMove();
    seen.push_back(path());
    EXPECT_EQ(seen, expected);
    // Checked directly as well, because the expectations come from the same counter as the hints.
    // The second pair spans the change of battle, so a counter that started again would be
    // noticed.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[2], seen[3]);
}

// One mover is on each board, so nearest and farthest are the same ball and the counter does not
// matter. Only what stands at (2, 4) changes, until the last case puts the pair itself in the way.
TEST_F(MoveHintTest, APathGoesAroundWhatCannotBePickedAndNeverThroughThePair) {
    struct Case {
        const char* what;
        Rows rows;
        bool lockedAt24;
        Cells expected;  // empty: no hint
    };
    // One mover at (0, 4) for the pair at (3, 2) and (4, 2); the straight way crosses (2, 4).
    const std::map<std::pair<int, int>, char> base = {{{3, 2}, '1'}, {{4, 2}, '1'}, {{0, 4}, '1'}};
    auto with = [&](char at24) {
        auto cells = base;
        // Character 0 leaves the filler ball in place, which the locked case needs: there the ball
        // is ordinary and just its flag blocks the way.
        if (at24) cells[{2, 4}] = at24;
        return boardWith(cells);
    };
    const Cells straight = {{0, 4}, {1, 4}, {2, 4}, {2, 3}, {2, 2}};
    const Cells around = {{0, 4}, {1, 4}, {1, 3}, {1, 2}, {2, 2}};
    const std::vector<Case> cases = {
        {"nothing in the way", with(0), false, straight},
        {"a block", with('#'), false, around},
        {"an iced ball", with('d'), false, around},
        {"a locked ball", with(0), true, around},
        // The pair (1, 2), (2, 2) is completed at (0, 2); the only mover at (4, 2) would have to cross it.
        {"the pair itself", boardWith({{{1, 2}, '1'}, {{2, 2}, '1'}, {{4, 2}, '1'}}), false, {}},
    };
    makeBattle(5);
    dropIn(30.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.rows);
        if (c.lockedAt24) battle->ballAt(2, 4)->locked = true;
        hint()->showMove();
        EXPECT_EQ(path(), c.expected);
        // True even in the case without a path: the layer counts as showing once it has searched.
        EXPECT_TRUE(hint()->isShowing());
        // Start and target have to be pickable too, since the player drags along the whole path.
        for (const auto& cell : path()) {
            const BallViewController* ball = battle->ballAt(cell.first, cell.second);
            EXPECT_TRUE(ball->canBeSelect()) << cell.first << "," << cell.second;
        }
        battle->ballAt(2, 4)->locked = false;
    }
}

// An idle player would otherwise set off the same failing search over and over. The examined pairs
// are counted to show that it ran once, and that leaving the move phase allows it again.
TEST_F(MoveHintTest, AFruitlessSearchIsNotRepeatedUntilTheMovePhaseIsLeft) {
    struct Case {
        const char* what;
        Rows rows;
        int pairsPerSearch;
    };
    const std::vector<Case> cases = {
        {"no two neighbours alike", boardWith({}), 0},
        // A pair at (0, 0), (1, 0) completed at (2, 0), and no other 1 at all.
        {"no third ball", boardWith({{{0, 0}, '1'}, {{1, 0}, '1'}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        movePhaseOn(c.rows);
        // The counter carries over from earlier tests, so only differences from this value mean
        // anything.
        const int before = MoveHelperLayer::examinedPairs();
        advance(3.2);
        EXPECT_TRUE(battle->moveHintShown());
        EXPECT_TRUE(hint()->pathColumns().empty());
        // The failed pair's first ball is marked, so its neighbour does not try it again.
        const int perSearch = MoveHelperLayer::examinedPairs() - before;
        EXPECT_EQ(perSearch, c.pairsPerSearch);
        // Longer than a further idle period, so a repeated search would have raised the count.
        advance(5.0);
        EXPECT_EQ(MoveHelperLayer::examinedPairs() - before, perSearch);
        EXPECT_EQ(hint()->getChildrenCount(), 0u);
        // Out of the move phase for a frame and back: searched again after the idle time.
        battle->chageStatus(kStatusUnused3);
        // The frames let the battle notice the other status before the idle time is measured
        // again. The total of two searches is then 0 for the first board and 2 for the second.
        step(2, frameDt);
        EXPECT_FALSE(battle->moveHintShown());
        advance(3.2);
        EXPECT_TRUE(battle->moveHintShown());
        EXPECT_EQ(MoveHelperLayer::examinedPairs() - before, 2 * perSearch);
        dropBattle();
    }
}

// The board offers a hint in every case, so a missing one is due to the condition alone. Steps 499
// and 500 sit on both sides of the tutorial's limit.
TEST_F(MoveHintTest, NoHintWhileTheBoardIsHeldBeforeTutorialStep500OrOnAScriptedPath) {
    struct Case {
        const char* what;
        bool hold;
        bool tutorial;
        int step;
        int pathStep;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"plain battle", false, false, 0, 0, true},      {"board held", true, false, 0, 0, false},
        {"tutorial step 499", false, true, 499, 0, false}, {"tutorial step 500", false, true, 500, 0, true},
        {"scripted path", false, false, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tutorial.active = c.tutorial;
        tutorial.current = c.step;
        BattleTutorial::install(&tutorial);
        movePhaseOn(kTwoMovers);
        // Set after the board is in place, so that the hold affects the idle wait and not the
        // dropping in.
        GameData::getInstance()->boardHold = c.hold;
        battle->tutoPathStep = c.pathStep;
        advance(4.0);
        EXPECT_EQ(battle->moveHintShown(), c.shown);
        // GameData outlives the battle, so a hold left on would also silence the next case.
        GameData::getInstance()->boardHold = false;
        dropBattle();
    }
}

TEST_F(MoveHintTest, EndsAndLinesAreTurnedByTheDirectionOfTheirStep) {
    struct Case {
        const char* what;
        int fromColumn, fromRow, toColumn, toRow;
        float endRotation;
        float lineRotation;
    };
    const std::vector<Case> cases = {
        {"up", 1, 0, 1, 2, 180, 90},
        {"down", 4, 4, 4, 1, 0, 90},
        {"left", 3, 1, 0, 1, 90, 0},
        {"right", 0, 3, 5, 3, -90, 0},
    };
    movePhaseOn(boardWith({}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hint()->showMoveForTuto(c.fromColumn, c.fromRow, c.toColumn, c.toRow);
        // One segment for each cell moved: from (0, 3) to (5, 3) gives 5 segments and 6 cells in
        // the path.
        const int segments = std::abs(c.toColumn - c.fromColumn) + std::abs(c.toRow - c.fromRow);
        ASSERT_EQ(hint()->pathColumns().size(), static_cast<std::size_t>(segments + 1));
        advance(MoveHelperLayer::kSegmentSeconds * segments + 0.05);
        ASSERT_EQ(drawn("game/moveend.png").size(), 1u);
        EXPECT_FLOAT_EQ(drawn("game/moveend.png")[0]->getRotation(), c.endRotation);
        EXPECT_EQ(drawn("game/moveend.png")[0]->getPosition(), battle->ballAt(c.toColumn, c.toRow)->getPosition());
        // Each segment draws two end points and a line. The last of these points uses the end
        // picture, which leaves 2 * 5 - 1 = 9 start pictures for a path of five segments.
        EXPECT_EQ(drawn("game/movestart.png").size(), static_cast<std::size_t>(2 * segments - 1));
        for (engine::Sprite* line : drawn("game/moveline.png")) EXPECT_FLOAT_EQ(line->getRotation(), c.lineRotation);
    }
    // The diagonal variant never finds a pair.
    setBoard(boardWith({{{1, 1}, '1'}, {{2, 2}, '1'}, {{0, 0}, '1'}}));
    // Three equal balls lie on one diagonal, the best case for such a search, and the answer is
    // still false.
    EXPECT_FALSE(hint()->findShowPath1(battle->ballAt(1, 1)));
}
