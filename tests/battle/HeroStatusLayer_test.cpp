/*
 * Tests the effects that special skills lay over a running battle: touch blocks, locked columns,
 * blackened balls, cell marks and a particle sequence. An effect is built from a skill row and
 * handed to a fighter through a status node; from then on the fighter's frames count it down. The
 * checks look mainly at state shared with the rest of the game, namely touch dispatch and its
 * holds, GameData's boardHold and the top layer's children, because an effect must give these back
 * when it ends. The last cases end the battle or a fighter while effects still run and expect the
 * same.
 */
#include "battle/HeroStatusLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/GameLayer.h"
#include "battle/Hero.h"
#include "battle/HeroShowAction.h"
#include "battle/HeroViewController.h"
#include "data/Skill.h"
#include "engine/base/Value.h"
#include "engine/core/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/core/TouchHolds.h"
#include "tests/battle/BattleHudFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/kit/RiLoTopLayer.h"
#include "ui/movieclip/QFXMovieClipStage.h"
#include "ui/particles/QFPPLayer.h"
#include "ui/particles/QFPPNode.h"

namespace battle_test {
namespace {

using testing_support::RecordingSkillView;

bool touchesOn() {
    return engine::Director::getInstance()->getTouchDispatcher()->isDispatchEvents();
}

// Separate from touch dispatch: a touch block sets both, a column lock and the particle effect set
// neither.
bool boardHeld() {
    return GameData::getInstance()->boardHold;
}

// A chapter fight in its move phase with special skills of every type in the tables: row 2100 + t
// has special type t (code 9 with c and P from t) and the sample clip package; 2111 is type 8
// without a package ("hasSkillAni" 0), 2120 the particle effect, 2121 type 8 whose package cannot be
// loaded (a sequence name, no clip package).
class StatusEffects : public BattleHudFixture {
protected:
    // Declared because the constructor below would otherwise suppress the default one, which
    // TEST_F needs.
    StatusEffects() = default;
    explicit StatusEffects(Options options) : BattleHudFixture(options) {}

public:
    std::string skillRows() const override {
        // The base rows stay in front, so the skills that the fixture's fighters use are still in
        // the table.
        std::string rows = BattleHudFixture::skillRows();
        for (int type = 1; type <= 10; ++type) {
            const int target = (type == 1 || type == 3 || type == 6 || type == 7) ? 1 : 2;
            // Worked through, type 3 has target 1 and gives 1903 in row 2103, while type 8 has
            // target 2 and gives 2908 in row 2108.
            const int code = target * 1000 + 900 + type;
            rows += ", {\"gid\": " + std::to_string(2100 + type) + ", \"effectes\": [\"" +
                    std::to_string(code) + "\"], \"speces\": [\"1,1\"], \"hasSkillAni\": 1}";
        }
        rows += R"(, {"gid": 2111, "effectes": ["2908"], "hasSkillAni": 0})";
        rows += R"(, {"gid": 2120, "effectes": ["2910"], "hasSkillAni": 2})";
        rows += R"(, {"gid": 2121, "effectes": ["2908"], "hasSkillAni": 2})";
        return rows;
    }

    // An effect of that skill row as the skill side makes it (not started).
    static HeroStatusLayer* makeEffect(int gid, float seconds, int param1 = 0, int param2 = 0) {
        // The effect is returned without a reference of its own. A case that looks at it after its
        // end has to hold it in a Retained, since by then the layer and the fighter have let it
        // go. The two parameters are the column and row for the effects placed by them; others
        // take their cells from effectData.
        Skill* skill = Skill::create();
        skill->configID = gid;
        skill->level = 1;
        HeroStatusLayer* effect = HeroStatusLayer::create(HeroStatusLayer::kTouchPriority);
        effect->setSkillView(RecordingSkillView::create(skill));
        effect->timeLeft = seconds;
        effect->param1 = param1;
        effect->param2 = param2;
        return effect;
    }
    // The status show node plays on the fighter: it starts the effect there.
    static HeroStatusLayer* play(HeroStatusLayer* effect, HeroViewController* on) {
        // Calls the fighter directly without starting the node, so the effect begins at once and
        // is listed in the fighter's statusEffects until it ends.
        HeroShowAction* node = HeroShowAction::generateHeroAction(kShowStatus, on);
        node->statusLayer.reset(effect);
        on->showSkillStatusAni(node);
        return effect;
    }
    static void addCell(HeroStatusLayer* effect, int column, int row) {
        // Cells travel as text, so column 1 and row 2 become "1,2". They are added before play,
        // because the marks are set up when the effect starts.
        effect->effectData->addObject(engine::String::createWithFormat("%d,%d", column, row));
    }
    int effectsOnTop() const {
        int count = 0;
        // Looks at direct children only, which is where a started effect with something to show is
        // attached.
        for (engine::Node* child : topLayer()->getChildren())
            if (dynamic_cast<HeroStatusLayer*>(child)) ++count;
        return count;
    }
    // The move phase's frames, the fighters ticking their effects.
    void frames(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
};

TEST_F(StatusEffects, ATouchBlockKeepsEveryTouchOffForItsLifetimeAndCountsWithAnotherBlock) {
    ASSERT_TRUE(touchesOn());
    engine::Retained<HeroStatusLayer> first(play(makeEffect(2108, 1.0f), playerView.get()));
    EXPECT_TRUE(first->holdsTouches());
    EXPECT_FALSE(touchesOn());
    EXPECT_TRUE(boardHeld());
    EXPECT_EQ(first->getParent(), topLayer());
    EXPECT_EQ(first->getZOrder(), HeroStatusLayer::kZOrder);
    // The board takes no touch while it lasts.
    const TouchResult blocked = tap(cellCentre(2, 2));
    EXPECT_FALSE(blocked.dispatchOn);
    EXPECT_EQ(blocked.taker(), nullptr);

    // The first block runs to 1.0 s and the second, begun at 0.5 s, to 1.5 s. The check at 1.1 s
    // falls between the two ends and the last one, at 1.6 s, after both.
    frames(0.5);
    engine::Retained<HeroStatusLayer> second(play(makeEffect(2108, 1.0f), playerView.get()));
    frames(0.6);  // the first has ended, the second still runs
    EXPECT_TRUE(first->isEnded());
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_FALSE(second->isEnded());
    EXPECT_FALSE(touchesOn()) << "the first block to end must not release the second's";
    frames(0.5);
    EXPECT_TRUE(second->isEnded());
    EXPECT_TRUE(touchesOn());
    EXPECT_FALSE(boardHeld());
    EXPECT_EQ(effectsOnTop(), 0);
    EXPECT_EQ(playerView->statusEffects->count(), 0u);
    // The holds are counted, so touches come back only when the last one is gone; a hold left over
    // here would keep the board dead.
    EXPECT_EQ(engine::Director::getInstance()->getTouchHolds()->count(), 0u);
    EXPECT_NE(tap(cellCentre(2, 2)).taker(), nullptr) << "the board takes touches again";
}

TEST_F(StatusEffects, ABlockThatStartsDuringADragEndsTheDragAsOneMove) {
    std::pair<int, int> from, to;
    ASSERT_TRUE(findSwap(from, to));
    const int finger = touches.begin(cellCentre(from.first, from.second));
    step(3);
    touches.move(finger, cellCentre(to.first, to.second));
    step(3);
    ASSERT_TRUE(battle->isDragging());
    // The finger is still down at this point, so the block has to close the drag itself instead of
    // waiting for a lift that it keeps from arriving.
    play(makeEffect(2108, 5.0f), playerView.get());
    step();
    EXPECT_FALSE(battle->isDragging()) << "switching touches off cancels the drag";
    EXPECT_NE(battle->getStatus(), kStatusMove) << "the swap made counts as the move";
    // The move's cascades play out; the lift of the finger then reaches nobody.
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 900));
    // The lift comes late, in the next move phase. It belongs to the cancelled drag and must
    // neither start nor end a move.
    touches.end(finger);
    step();
    EXPECT_EQ(battle->getStatus(), kStatusMove);
    EXPECT_FALSE(battle->isDragging());
}

TEST_F(StatusEffects, TheMoveThatEndsEarlyEndsTheBlock) {
    engine::Retained<HeroStatusLayer> block(play(makeEffect(2108, 20.0f), playerView.get()));
    ASSERT_FALSE(touchesOn());
    // 0.05 s is about three frames, while the block would last 20 s, so within the 60 frames
    // allowed only the end of the move can release it.
    battle->setMoveTimeLeft(0.05f);
    ASSERT_TRUE(stepUntilStatus(kStatusAttackPlayback, 60));
    EXPECT_TRUE(block->isEnded());
    EXPECT_TRUE(touchesOn());
    EXPECT_FALSE(boardHeld());
    EXPECT_EQ(effectsOnTop(), 0);
}

TEST_F(StatusEffects, ABlockNobodyEndsIsReleasedByItsFallback) {
    // Started by hand, without a fighter to count it down or end it.
    engine::Retained<HeroStatusLayer> block(makeEffect(2108, 1.0f));
    block->startAction();
    ASSERT_FALSE(touchesOn());
    // The fallback waits for the effect's time plus the margin. The first check comes 0.2 s before
    // that point and the second 0.2 s after it.
    frames(1.0 + HeroStatusLayer::kHoldMarginSeconds - 0.2);
    EXPECT_FALSE(touchesOn());
    frames(0.4);
    EXPECT_TRUE(touchesOn());
    // Removing it ends its hold as well, so does its end.
    engine::Retained<HeroStatusLayer> other(makeEffect(2108, 1.0f));
    other->startAction();
    ASSERT_FALSE(touchesOn());
    // Taken away before its time, the effect must give its hold back at once and not leave it to
    // the fallback.
    other->removeFromParentAndCleanup(true);
    EXPECT_TRUE(touchesOn());
}

TEST_F(StatusEffects, AColumnLockHoldsTheFiveBallsOfItsColumnUntilItsEnd) {
    engine::Retained<HeroStatusLayer> lock(play(makeEffect(2102, 0.5f, 4), enemyView.get()));
    // Goes over the whole board, so a lock that spilled into another column would be noticed as
    // well.
    for (int column = 0; column < GameLayer::kColumns; ++column)
        for (int row = 0; row < GameLayer::kRows; ++row)
            EXPECT_EQ(battle->ballAt(column, row)->locked, column == 4) << column << "," << row;
    EXPECT_FALSE(boardHeld()) << "a lock does not hold the board";
    // The effect's layer lies below the battle's touches: the board still takes them.
    const TouchResult during = tap(cellCentre(0, 0));
    EXPECT_EQ(dynamic_cast<GameLayer*>(during.taker()), battle) << during.describe();
    QFXMovieClipInstance* clip = lock->getStage()->getMovieClipInstances().front();
    // The clip is placed by its column alone: 4 * 52 + 30 = 238 across, and 0 in height because it
    // stands for the whole column.
    EXPECT_FLOAT_EQ(clip->getPositionX(), 4 * 52 + 30);
    EXPECT_FLOAT_EQ(clip->getPositionY(), 0);
    frames(0.6);
    EXPECT_TRUE(lock->isEnded());
    for (int row = 0; row < GameLayer::kRows; ++row) EXPECT_FALSE(battle->ballAt(4, row)->locked) << row;
}

TEST_F(StatusEffects, WithoutAnimationAStatusShowsNothingHoldsNothingAndEndsByItsTime) {
    // Both rows are type 8, which blocks touches when it can be shown. 2111 has no animation by
    // its table entry, 2121 names one that cannot be loaded, and only the second must be logged.
    for (int gid : {2111, 2121}) {
        SCOPED_TRACE(gid);
        testing_support::LogCapture log;
        engine::Retained<HeroStatusLayer> effect(play(makeEffect(gid, 0.5f), playerView.get()));
        EXPECT_TRUE(effect->isStarted());
        EXPECT_EQ(effect->getParent(), nullptr);
        EXPECT_EQ(effect->getStage(), nullptr);
        EXPECT_TRUE(touchesOn());
        EXPECT_FALSE(boardHeld());
        if (gid == 2121) {
            EXPECT_TRUE(log.mentions("status effect 2121: no package"));
        }
        // The time runs without a layer too: at 0.3 s of 0.5 the effect still lasts, at 0.6 s it
        // is over and off the fighter's list.
        frames(0.3);
        EXPECT_FALSE(effect->isEnded());
        frames(0.3);
        EXPECT_TRUE(effect->isEnded());
        EXPECT_EQ(playerView->statusEffects->count(), 0u);
    }
}

TEST_F(StatusEffects, BlackenedBallsTurnBackAtTheEndExceptInTheTutorial) {
    // The pass outside the tutorial comes first and leaves the ball plain again; the tutorial pass
    // leaves it black.
    for (bool inTutorial : {false, true}) {
        SCOPED_TRACE(inTutorial);
        tutorial.active = inTutorial;
        BallViewController* ball = battle->ballAt(0, 3);
        const int kind = ball->kind;
        // Only the sub status changes. The kind is passed in unchanged, so turning back cannot
        // alter the ball's colour group.
        ball->changeBall(kind, kBallBlack, 0, 3);
        HeroStatusLayer* effect = makeEffect(2105, 0.3f);
        // The effect is told which balls it blackened, since those are the ones it has to turn
        // back at its end.
        effect->effectData->addObject(ball);
        play(effect, enemyView.get());
        frames(0.4);
        EXPECT_EQ(ball->inSubStatus(kBallBlack), inTutorial);
        EXPECT_EQ(ball->inSubStatus(kBallPlain), !inTutorial);
        EXPECT_EQ(ball->kind, kind);
    }
}

TEST_F(StatusEffects, ClipEffectsMarkTheirCellsAndEndWhenTheirClipHasPlayed) {
    // Type 4: the layer pair of every cell; type 7: a clip per cell with its row and column layers;
    // type 1 at its corner cell; each ends at its (last) clip's wrap, long before its time.
    HeroStatusLayer* removal = makeEffect(2104, 30.0f);
    addCell(removal, 1, 2);
    addCell(removal, 5, 0);
    play(removal, enemyView.get());
    const auto& removalClips = removal->getStage()->getMovieClipInstances();
    ASSERT_EQ(removalClips.size(), 1u);
    // One clip serves both cells. Each cell switches on a pair of layers, which makes four of the
    // ninety, and the others must stay hidden.
    for (int layer = 0; layer < 90; ++layer)
        EXPECT_EQ(removalClips[0]->isLayerShown(layer),
                  layer == 32 || layer == 33 || layer == 84 || layer == 85)
            << layer;
    EXPECT_TRUE(boardHeld());

    HeroStatusLayer* cross = makeEffect(2107, 30.0f);
    addCell(cross, 2, 1);
    addCell(cross, 4, 3);
    play(cross, playerView.get());
    const auto& crossClips = cross->getStage()->getMovieClipInstances();
    ASSERT_EQ(crossClips.size(), 2u);
    // Layer 0 shows in both clips, while the other two change with the cell's row and column.
    const std::vector<std::vector<int>> crossLayers = {{0, 2, 9}, {0, 4, 7}};
    for (std::size_t i = 0; i < 2; ++i) {
        std::vector<int> layers;
        for (int layer = 0; layer < 20; ++layer)
            if (crossClips[i]->isLayerShown(layer)) layers.push_back(layer);
        EXPECT_EQ(layers, crossLayers[i]);
    }
    // The cell's centre is 52 points per cell plus 30: column 4 gives 238 and row 3 gives 186.
    EXPECT_FLOAT_EQ(crossClips[1]->getPositionX(), 4 * 52 + 30);
    EXPECT_FLOAT_EQ(crossClips[1]->getPositionY(), 3 * 52 + 30);

    HeroStatusLayer* area = play(makeEffect(2101, 30.0f, 2, 1), playerView.get());
    EXPECT_FLOAT_EQ(area->getStage()->getMovieClipInstances().front()->getPositionX(), 2 * 52 + 30);
    EXPECT_FLOAT_EQ(area->getStage()->getMovieClipInstances().front()->getPositionY(), 1 * 52 + 30);

    // Held from here on, because the frames below end the effects and the plain pointers would no
    // longer keep them alive. No frame has run since they were started, so the pointers are still
    // good at this line.
    engine::Retained<HeroStatusLayer> keep[] = {removal, cross, area};
    frames(1.0);  // the sample "main" plays 12 frames at 24 a second
    // A clip of 12 frames at 24 a second takes 0.5 s, so 1 s is enough for each of them and far
    // short of 30 s.
    for (const auto& effect : keep) EXPECT_TRUE(effect->isEnded()) << effect->getSpecialType();
    EXPECT_FALSE(boardHeld());
    EXPECT_EQ(effectsOnTop(), 0);
}

TEST_F(StatusEffects, ADoubleEffectDoublesTheDissolvedBallsOnlyWhileItLasts) {
    // The value is a multiplier, 1 without an effect and 2 with it, and it belongs to the fighter
    // that carries the effect, so the enemy's stays at 1.
    EXPECT_EQ(playerView->ballDisAddEffect(), 1);
    play(makeEffect(2103, 0.5f), playerView.get());
    EXPECT_EQ(playerView->ballDisAddEffect(), 2);
    EXPECT_EQ(enemyView->ballDisAddEffect(), 1);
    frames(0.6);
    EXPECT_EQ(playerView->ballDisAddEffect(), 1);
}

TEST_F(StatusEffects, TheParticleEffectRepeatsItsSequenceAsItsOwnChildUntilItEnds) {
    engine::Retained<HeroStatusLayer> effect(play(makeEffect(2120, 2.0f), playerView.get()));
    ASSERT_NE(effect->getParticleLayer(), nullptr);
    EXPECT_EQ(effect->getParticleLayer()->getParent(), effect.get());
    EXPECT_EQ(effect->getParent(), topLayer());
    // The layer and the sequence are held by the test, so that both can still be examined after
    // the effect has dropped them.
    engine::Retained<QFPPLayer> particles(effect->getParticleLayer());
    std::shared_ptr<QFPPNode> sequence = effect->getParticleNode();
    ASSERT_NE(sequence, nullptr);
    EXPECT_GT(sequence->getLastFrame(), HeroStatusLayer::kParticleRestartFrame);
    EXPECT_FLOAT_EQ(sequence->getPosition().y, 320);
    EXPECT_FALSE(boardHeld());
    EXPECT_TRUE(touchesOn());
    // Its last frame lies past 60: without the restart at 25 it would have completed by now.
    frames(1.5);
    EXPECT_EQ(effect->getParticleLayer()->getPPNodeCount(), 1u);
    // Together 2.1 s have passed, just over the effect's 2 s.
    frames(0.6);
    EXPECT_TRUE(effect->isEnded());
    EXPECT_EQ(effect->getParticleNode(), nullptr);
    EXPECT_EQ(effect->getParticleLayer(), nullptr);
    EXPECT_EQ(particles->getParent(), nullptr);
    // Let go before the count is taken, so that a reference kept by the layer cannot be mistaken
    // for one from a player still running. What remains is the test's own pointer.
    particles.reset();
    EXPECT_EQ(sequence.use_count(), 1) << "nobody plays the sequence any more";
    EXPECT_EQ(effectsOnTop(), 0);
}

class DrawnStatusEffects : public StatusEffects {
protected:
    // Asks for real drawing, without which there would be no pixels to compare.
    DrawnStatusEffects() : StatusEffects(drawn()) {}
};

TEST_F(DrawnStatusEffects, AnEffectMarksOnlyItsOwnCellsOnScreen) {
    step(2);
    frame = testing_support::readFramebuffer();
    const engine::Point marked = HeroStatusLayer::cellCentre(1, 2);
    const engine::Point other = HeroStatusLayer::cellCentre(4, 1);
    // The colours before the effect serve as the reference, so the case does not depend on how the
    // board looks at these cells.
    const testing_support::Rgba markedBefore = pixel(marked.x, marked.y);
    const testing_support::Rgba otherBefore = pixel(other.x, other.y);
    HeroStatusLayer* removal = makeEffect(2104, 30.0f);
    addCell(removal, 1, 2);
    engine::Retained<HeroStatusLayer> effect(play(removal, enemyView.get()));
    step(1);
    frame = testing_support::readFramebuffer();
    EXPECT_NE(pixel(marked.x, marked.y), markedBefore) << "the cell's mark is drawn";
    EXPECT_EQ(pixel(other.x, other.y), otherBefore) << "no other cell is marked";
    frames(1.0);
    ASSERT_TRUE(effect->isEnded());
    // One more frame has to be drawn after the end, or the framebuffer would still show the old
    // picture.
    step(1);
    frame = testing_support::readFramebuffer();
    EXPECT_EQ(pixel(marked.x, marked.y), markedBefore) << "the mark has gone with its effect";
}

// --- never outliving the battle ---

struct BattleEnd {
    const char* name;
    // One way to end the battle. It receives the fixture, so it can reach the battle and its
    // dialogs while they exist.
    std::function<void(StatusEffects&)> end;
};
// Found by gtest through the type's namespace when it prints a parameter; without it a failure
// would show raw bytes instead of the name.
void PrintTo(const BattleEnd& end, std::ostream* out) {
    *out << end.name;
}

class EffectsAtTheBattlesEnd : public StatusEffects, public testing::WithParamInterface<BattleEnd> {
public:
    // Effects of types 1, 4 and 8 and the particle effect on both fighters.
    std::vector<engine::Retained<HeroStatusLayer>> startEffects() {
        // The particle effect has to stay last, because expectNothingLeft takes its sequence from
        // the back of this list.
        std::vector<engine::Retained<HeroStatusLayer>> effects;
        effects.emplace_back(play(makeEffect(2101, 30.0f, 0, 0), playerView.get()));
        HeroStatusLayer* removal = makeEffect(2104, 30.0f);
        addCell(removal, 3, 3);
        effects.emplace_back(play(removal, enemyView.get()));
        effects.emplace_back(play(makeEffect(2108, 30.0f), enemyView.get()));
        effects.emplace_back(play(makeEffect(2120, 30.0f), playerView.get()));
        return effects;
    }
    // The effects must be held by the caller: by this time the battle has let them go, and the
    // list is the only way to ask whether they ended.
    void expectNothingLeft(const std::vector<engine::Retained<HeroStatusLayer>>& effects) {
        EXPECT_TRUE(touchesOn());
        EXPECT_EQ(engine::Director::getInstance()->getTouchHolds()->count(), 0u);
        EXPECT_FALSE(boardHeld());
        EXPECT_EQ(effectsOnTop(), 0);
        for (const auto& effect : effects) EXPECT_TRUE(effect->isEnded()) << effect->getSKillConfigId();
        EXPECT_EQ(effects.back()->getParticleNode(), nullptr) << "the particle sequence still plays";
    }
};

TEST_P(EffectsAtTheBattlesEnd, NoEffectSurvivesTheBattle) {
    std::vector<engine::Retained<HeroStatusLayer>> effects = startEffects();
    // These three make sure that something is there to clean up; otherwise the checks after the
    // end would pass on a battle without effects.
    ASSERT_FALSE(touchesOn());
    ASSERT_TRUE(boardHeld());
    ASSERT_EQ(effectsOnTop(), 4);
    GetParam().end(*this);
    // Gives the end its frames to hand over. The battle pointer is null afterwards, so from here
    // on only shared state and the held effects can be checked.
    step(2);
    EXPECT_EQ(handOvers, 1);
    EXPECT_EQ(battle, nullptr);
    expectNothingLeft(effects);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, EffectsAtTheBattlesEnd,
    testing::Values(BattleEnd{"quitChapter",
                              [](StatusEffects&) { GameData::getInstance()->quitChapter(-1, true); }},
                    BattleEnd{"status1000", [](StatusEffects& f) { f.battle->chageStatus(kStatusEnd); }},
                    BattleEnd{"quitButton",
                              [](StatusEffects& f) {
                                  f.battle->quitBtnCallback(nullptr);
                                  // A failed assertion leaves only this function; the test itself
                                  // would go on and fail at its later checks as well.
                                  ASSERT_NE(f.lastDialog(), nullptr);
                                  f.lastDialog()->press(1);
                              }}),
    [](const testing::TestParamInfo<BattleEnd>& info) { return std::string(info.param.name); });

// Reuses startEffects and expectNothingLeft with TEST_F. Such tests have no parameter, so GetParam
// must not be called in them.
class FighterChanges : public EffectsAtTheBattlesEnd {};

TEST_F(FighterChanges, ADuelsEndTakesTheBeatenFightersEffectsAndAReviveTheFallenOnes) {
    // Two enemies: the first one's fall brings the second in.
    setTeams({fighterRecord(0, 1000, ownAni, {2001})},
             {fighterRecord(1, 500, "var/animation/soldier/ani/2001", {}),
              fighterRecord(1, 500, "var/animation/soldier/ani/2001", {})});
    // The old battle has to go before a new one starts with these teams, and both view references
    // are then set again, since they would still point to the old fighters.
    dropBattle();
    startFight(78);
    playerView.reset(battle->playerView());
    enemyView.reset(battle->enemyView());
    ASSERT_TRUE(stepUntilStatus(kStatusMove, 900));

    HeroStatusLayer* removal = makeEffect(2104, 30.0f);
    addCell(removal, 0, 0);
    engine::Retained<HeroStatusLayer> onEnemy[] = {play(removal, enemyView.get()),
                                                   play(makeEffect(2108, 30.0f), enemyView.get())};
    engine::Retained<HeroStatusLayer> onPlayer[] = {play(makeEffect(2101, 30.0f), playerView.get()),
                                                    play(makeEffect(2120, 30.0f), playerView.get())};
    // The duel's end is judged by HP, so a fighter at 0 is the beaten one.
    enemyView->getHero()->setCurHp(0);
    battle->curFightEnd();
    // The old view is still held by the test, so its address cannot have been used again for the
    // new enemy and the comparison is reliable.
    ASSERT_NE(battle->enemyView(), enemyView.get()) << "the second enemy has come in";
    for (const auto& effect : onEnemy) EXPECT_TRUE(effect->isEnded());
    for (const auto& effect : onPlayer) EXPECT_FALSE(effect->isEnded());
    // The touch block lay on the beaten enemy and goes with it. The player's two effects stay,
    // which is why the top layer still counts two.
    EXPECT_TRUE(touchesOn());
    EXPECT_EQ(effectsOnTop(), 2);

    // The player falls with no one left: revived, a new view of the first hero replaces it.
    playerView->getHero()->setCurHp(0);
    battle->curFightEnd();
    EXPECT_EQ(battle->playerView()->getParent(), nullptr) << "the fallen fighter leaves the battle";
    // The dialog appears with the next frame, not inside curFightEnd.
    step();
    ASSERT_NE(lastDialog(), nullptr);
    ASSERT_EQ(lastDialog()->request.kind, BattleDialogKind::Relive);
    lastDialog()->press(1);
    ASSERT_EQ(battle->getStatus(), kStatusJoining);
    EXPECT_NE(battle->playerView(), playerView.get());
    // A revive brings in a new view, so effects tied to the fallen one must end and not carry
    // over.
    for (const auto& effect : onPlayer) EXPECT_TRUE(effect->isEnded());
    EXPECT_EQ(onPlayer[1]->getParticleNode(), nullptr);
    EXPECT_FALSE(boardHeld());
    EXPECT_EQ(effectsOnTop(), 0);
}

TEST_F(FighterChanges, BattlesEndedWithEffectsRunningLeaveNothingBehind) {
    long counts[3] = {0, 0, 0};
    // The first round may also create objects that are made once and then kept, so only the second
    // and third are compared. Equal counts mean that a round leaves nothing more behind.
    for (long& count : counts) {
        if (!battle) remake("");
        std::vector<engine::Retained<HeroStatusLayer>> effects = startEffects();
        GameData::getInstance()->quitChapter(-1, true);
        step(2);
        expectNothingLeft(effects);
        // The test's own references go before the count, or the effects and both fighters would be
        // counted as left over.
        effects.clear();
        playerView.reset();
        enemyView.reset();
        step(2);
        count = objectsCreatedSinceSetUp();
    }
    EXPECT_EQ(counts[1], counts[2]) << "first " << counts[0];
}

}  // namespace
}  // namespace battle_test
