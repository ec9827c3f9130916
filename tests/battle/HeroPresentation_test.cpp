/*
 * Checks what a fighter's view puts on screen during a battle: floating labels, the HP bar, the
 * move timer, fighter clips and banners. The cases call the view or a show node directly, let
 * frames run, and then read the scene back by searching the stages' clip lists for tags and names.
 * A label is queued first and appears only once the view ticks, unless it belongs to a counter.
 * The later cases break or remove assets before remake builds a new battle, and expect a log entry
 * and a battle that goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/Hero.h"
#include "engine/platform/FileUtils.h"
#include "battle/HeroShowAction.h"
#include "tests/battle/BattleHudFixture.h"
#include "tests/support/SceneQuery.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace battle_test {
namespace {

// Holds copies of the clip's values, so a result can still be read after the clip has left its
// stage.
struct LabelClip {
    std::string tag;
    float x = 0, y = 0;
    int z = 0;
};

class HeroPresentation : public BattleHudFixture {
protected:
    using BattleHudFixture::BattleHudFixture;

public:
    // The label clips ("move...") playing on stages of the battle layer, by z order.
    std::vector<LabelClip> labelClips() const {
        std::vector<LabelClip> clips;
        for (engine::Node* child : battle->getChildren()) {
            auto* stage = dynamic_cast<QFXMovieClipStage*>(child);
            // Label stages start at z 10010, so this leaves out stages lower in the layer; the tag
            // test below then drops clips that are not labels.
            if (!stage || child->getZOrder() < 10010) continue;
            for (QFXMovieClipInstance* clip : stage->getMovieClipInstances())
                if (!clip->isDead() && clip->getTag().rfind("move", 0) == 0)
                    clips.push_back({clip->getTag(), clip->getPositionX(), clip->getPositionY(), child->getZOrder()});
        }
        // The sort is stable, so labels of different batches that share a z order stay in the
        // order of the battle's children.
        std::stable_sort(clips.begin(), clips.end(), [](const LabelClip& a, const LabelClip& b) { return a.z < b.z; });
        return clips;
    }
    std::vector<std::string> tags() const {
        std::vector<std::string> out;
        for (const LabelClip& clip : labelClips()) out.push_back(clip.tag);
        return out;
    }
    // Labels queued now start, as the battle's frame does for both fighters.
    void burst(int labels) {
        for (int i = 0; i < labels; ++i) playerView->showLabelAni(1);
        // Ticking by zero starts the queue without passing time, so the labels of one call form a
        // single batch.
        playerView->tick(0);
    }
    // Gives null both when the view has no stage and when no live clip carries the fighter's tag;
    // callers that need a clip have to check before they read its name.
    QFXMovieClipInstance* fighterClip(HeroViewController* view) const {
        QFXMovieClipStage* stage = view->getStage();
        if (!stage) return nullptr;
        for (QFXMovieClipInstance* clip : stage->getMovieClipInstances())
            if (!clip->isDead() && clip->getTag() == view->getHeroTag()) return clip;
        return nullptr;
    }
};

// Measured from 77, 309 the first three labels sit at 0, 90, then 10, 100, then -20, 110: each is
// 10 points higher, while x swings to the right and then further to the left.
TEST_F(HeroPresentation, LabelsWithin500MsStackUpwardsAlternatingAndALaterOneStartsAtTheBottom) {
    burst(2);
    std::vector<LabelClip> clips = labelClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].tag, "move1_0");
    EXPECT_FLOAT_EQ(clips[0].x, 77);
    EXPECT_FLOAT_EQ(clips[0].y, 309 + 90);
    EXPECT_EQ(clips[1].tag, "move2_0");
    EXPECT_FLOAT_EQ(clips[1].x, 77 + 10);
    EXPECT_FLOAT_EQ(clips[1].y, 309 + 100);
    EXPECT_EQ(clips[1].z, clips[0].z + 1) << "z 10010 plus the index in the batch";

    advance(0.2);
    burst(1);
    clips = labelClips();
    // Searched by tag because z counts from the start of each batch: this label is the first of
    // its own batch, so it gets 10010 again and need not sort last.
    auto third = std::find_if(clips.begin(), clips.end(), [](const LabelClip& c) { return c.tag == "move3_0"; });
    ASSERT_NE(third, clips.end()) << "within 500 ms the stack goes on";
    EXPECT_FLOAT_EQ(third->x, 77 - 20);
    EXPECT_FLOAT_EQ(third->y, 309 + 110);

    // The wait is longer than both the 500 ms window and the clips themselves, so it covers their
    // removal and the restart of the stack.
    advance(0.9);
    EXPECT_TRUE(labelClips().empty()) << "each label is removed at its clip's end, stage and all";
    burst(1);
    clips = labelClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].tag, "move1_0") << "after a pause the stack starts at the bottom";
}

// The stack has six places. The seventh label takes the first place again and leaves the counter
// at 1, while its z, 10016, still sorts it after the other move1_0.
TEST_F(HeroPresentation, TheSeventhLabelOfABurstStartsTheStackAgain) {
    burst(7);
    EXPECT_EQ(tags(), (std::vector<std::string>{"move1_0", "move2_0", "move3_0", "move4_0", "move5_0", "move6_0",
                                                "move1_0"}));
    EXPECT_EQ(playerView->labelCounter, 1);
}

class DrawnHeroPresentation : public HeroPresentation {
protected:
    // Set in the constructor because gtest runs that before SetUp.
    DrawnHeroPresentation() { options_ = drawn(); }
};

TEST_F(DrawnHeroPresentation, TheLabelIsDrawnWithItsPictureAtTheFighter) {
    burst(1);
    step();
    frame = testing_support::readFramebuffer();
    // "game/piao/piao_1.png" is red (C8 3C 3C) and fills the label's 93 x 20 points.
    const testing_support::Rgba label = pixel(77, 400);
    // 0xC8 is 200 and 0x3C is 60, so red may lie between 190 and 210 and green between 50 and 70.
    // The sampled point is one above the label's position of 77, 399.
    EXPECT_NEAR(label.r, 0xC8, 10) << label;
    EXPECT_NEAR(label.g, 0x3C, 10) << label;
}

TEST_F(HeroPresentation, AHitBelowZeroShowsZeroAndTheValueLabelPlaysAtOnceForACounter) {
    // A loss of 5000 on a bar of 1000 would end far below zero, so the shown value is held at 0
    // and the log records it. The last argument is the counter flag.
    playerView->hpChangeAni(5000, kOptDesc, true, 1);
    EXPECT_EQ(playerView->shownHp, 0);
    EXPECT_EQ(testing_support::readLabel(battle->hpLabel(0))->text, "0/1000");
    EXPECT_TRUE(logs().mentions("shown HP below 0"));
    EXPECT_EQ(tags(), std::vector<std::string>{"move.instant_0"}) << "the counter flag plays it at once";
    EXPECT_TRUE(playerView->getPendingLabels()->empty());
    // The gain counts from the stored 0, not from a hidden negative value, which is why it gives
    // exactly 300.
    playerView->hpChangeAni(300, kOptAdd, true, 0);
    EXPECT_EQ(playerView->shownHp, 300);
    EXPECT_EQ(playerView->getPendingLabels()->count(), 1u) << "otherwise queued";
}

TEST_F(HeroPresentation, OnlyThePlayersFighterChangesTheMoveTimerAndOnlyWhileItRuns) {
    battle->setMoveTimeLeft(10);
    enemyView->moveTimeChange(5, kOptAdd);
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 10);
    playerView->moveTimeChange(5, kOptAdd);
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 15);
    playerView->moveTimeChange(3, kOptDesc);
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 12);
    // The timer stands at 12 here, after 10 + 5 - 3, so taking off 20 has to stop at 0 instead of
    // giving -8.
    playerView->moveTimeChange(20, kOptDesc);
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 0) << "never below 0";
    playerView->moveTimeChange(5, kOptAdd);
    EXPECT_FLOAT_EQ(battle->moveTimeLeft(), 0) << "a timer that ran out is not extended";
}

TEST_F(HeroPresentation, EntriesEndThroughTheirClipAndTheFighterThenWaits) {
    // Passing false leaves the entry still to be played, so the enter clip can be caught halfway.
    remake("", 1500, false);
    ASSERT_TRUE(stepUntilStatus(kStatusJoining, 600));
    EXPECT_FALSE(battle->joined(0)) << "the enter clip still plays";
    QFXMovieClipInstance* enter = fighterClip(playerView.get());
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->getName(), "enter");
    EXPECT_LT(enter->getScaleX(), 0) << "the player's fighter faces right";
    EXPECT_EQ(testing_support::readLabel(battle->hpLabel(0))->text, "1000/1000") << "joining fills the bar";
    step(40);
    EXPECT_TRUE(battle->joined(0));
    EXPECT_TRUE(battle->joined(1));
    ASSERT_NE(fighterClip(playerView.get()), nullptr);
    EXPECT_EQ(fighterClip(playerView.get())->getName(), "waiting");
    // The attribute ring loops on the effect stage; a fighter without an attribute has none.
    QFXMovieClipInstance* ring = battle->effectStage()->getMovieClipInstanceByTag("attrTag.7.0.2");
    // The tag ends in the attribute: 2 goes with the clip attr.2, and the enemy's tag ending in 0
    // must find nothing.
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getName(), "attr.2");
    EXPECT_EQ(ring->getRepeat(), -1);
    EXPECT_EQ(battle->effectStage()->getMovieClipInstanceByTag("attrTag.8.1.0"), nullptr);
}

TEST_F(HeroPresentation, AnAttackNodeWaitsForItsClipThenTheFighterReturnsToWaiting) {
    engine::Retained<HeroShowAction> attack(HeroShowAction::generateAttackAction(playerView.get(), 2));
    attack->startAction();
    EXPECT_EQ(attack->isFinish(), 0);
    ASSERT_NE(fighterClip(playerView.get()), nullptr);
    EXPECT_EQ(fighterClip(playerView.get())->getName(), "attack.2");
    EXPECT_EQ(playerView->getPendingLabels()->count(), 1u) << "label 2, the ranged attack";
    int frames = 0;
    // The bound turns a clip that never reports its end into a failure instead of a hang. Ten
    // frames at 24 a second last about 0.42 s, or 25 steps at 60 a second, which fits between 20
    // and 120.
    while (attack->isFinish() != 1 && frames < 120) {
        step();
        ++frames;
    }
    EXPECT_GE(frames, 20) << "ten frames of the clip at 24 a second";
    EXPECT_LT(frames, 120);
    EXPECT_EQ(fighterClip(playerView.get())->getName(), "waiting");

    engine::Retained<HeroShowAction> dies(HeroShowAction::generateHeroAction(kShowDie, enemyView.get()));
    dies->startAction();
    step(60);
    EXPECT_EQ(dies->isFinish(), 1);
    EXPECT_EQ(fighterClip(enemyView.get()), nullptr) << "after \"dead\" the fighter plays nothing";
}

TEST_F(HeroPresentation, DodgeAndCriticalBannersPlayOnTheirOwnStageAndLeave) {
    // Comparing the number of children at the end shows that the banners' stages are removed too,
    // not only their clips.
    const std::size_t before = battle->getChildren().size();
    playerView->shanbiAni();
    enemyView->baojiAni();
    std::vector<std::string> names;
    for (engine::Node* child : battle->getChildren())
        if (auto* stage = dynamic_cast<QFXMovieClipStage*>(child))
            for (QFXMovieClipInstance* clip : stage->getMovieClipInstances())
                if (clip->getName().rfind("beAttackEffect_", 0) == 0) {
                    names.push_back(clip->getName());
                    EXPECT_FLOAT_EQ(clip->getPositionX(), 160);
                    EXPECT_FLOAT_EQ(clip->getPositionY(), 380);
                }
    EXPECT_EQ(names, (std::vector<std::string>{"beAttackEffect_sb", "beAttackEffect_bj"}));
    step(60);
    EXPECT_EQ(battle->getChildren().size(), before);
}

// --- missing assets ---

TEST_F(HeroPresentation, AFighterWithoutItsStageJoinsAtOnceAndItsNodesDoNotWait) {
    // Has to be set before remake, which builds the fighter from this path.
    ownAni = "var/animation/hero/ani/9999";
    remake("");  // the move phase is reached: the entry did not hold the battle
    EXPECT_TRUE(logs().mentions("var/animation/hero/ani/9999"));
    EXPECT_EQ(playerView->getStage(), nullptr);
    engine::Retained<HeroShowAction> attack(HeroShowAction::generateAttackAction(playerView.get(), 1));
    attack->startAction();
    EXPECT_EQ(attack->isFinish(), 1);
}

TEST_F(HeroPresentation, AStageWithoutTheEnterClipReportsItsEndAtOnceAndSaysSo) {
    ownAni = "game/piao";  // a stage of the package without fighter clips
    remake("");
    EXPECT_TRUE(logs().mentions("has no clip enter"));
}

TEST_F(HeroPresentation, WithoutTheTextStageOrALabelImageTheBattleLogsThemAndGoesOn) {
    package.write("game/text.ani", "not a movie clip");
    // Drops what was cached for the package, so that the rewritten file is the one read.
    engine::FileUtils::getInstance().purgeCachedEntries();
    remake("");
    EXPECT_EQ(battle->textStage(), nullptr);
    EXPECT_TRUE(logs().mentions("game/text"));
    // These calls and the hit below run while textStage is null, so each has to cope without it.
    battle->showRoundAni();
    battle->showCombomAni(3, false, engine::Point(100, 100));
    engine::Retained<HeroShowAction> hit(HeroShowAction::generateHeroAction(kShowBeAttack, playerView.get()));
    hit->hpSource = 1;
    hit->startAction();
    step(30);
    EXPECT_EQ(hit->isFinish(), 1) << "the be-hit clip still ends";

    playerView->showLabelAni(8);
    EXPECT_TRUE(logs().mentions("game/piao/piao_8.png"));
    EXPECT_TRUE(playerView->getPendingLabels()->empty());
}

TEST_F(HeroPresentation, AWholeBattleWithMissingAssetsEndsAndTheLogNamesEachFile) {
    ownAni = "var/animation/hero/ani/9999";
    package.write("game/text.ani", "not a movie clip");
    package.write("game/piao/piao_1.png", "not a picture");
    engine::FileUtils::getInstance().purgeCachedEntries();
    remake("", 1500, false);
    // 6000 frames are 100 s at 60 a second; the bound makes a battle stuck on a missing clip fail
    // here.
    ASSERT_TRUE(playToEnd(6000)) << "the battle never ended";
    EXPECT_EQ(handOvers, 1);
    for (const char* file : {"var/animation/hero/ani/9999", "game/text", "game/piao/piao_1.png"})
        EXPECT_TRUE(logs().mentions(file)) << file;
}

}  // namespace
}  // namespace battle_test
