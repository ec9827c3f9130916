/*
 * Checks the battle HUD two ways: most tests read labels, icons and queues straight from the
 * nodes, while those on the drawn fixture render a frame and compare its pixels. Each test starts
 * from a battle the base fixture has already built; remake() builds it anew, with extra
 * configuration text where a case needs it, so that queued skills and spent points do not leak
 * between cases. The skill tests follow one path: an icon is touched, used directly or released
 * automatically, then either refused with nothing changed or queued, paid for and listed for the
 * round.
 */
#include <gtest/gtest.h>

#include "app/GameData.h"
#include "battle/BallViewController.h"
#include "battle/Hero.h"
#include "data/Player.h"
#include "data/Skill.h"
#include "engine/scene/Label.h"
#include "tests/battle/BattleHudFixture.h"
#include "tests/support/SceneQuery.h"
#include "ui/kit/CustomerProgress.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace battle_test {
namespace {

using testing_support::readLabel;

class BattleHud : public BattleHudFixture {};
class DrawnBattleHud : public BattleHudFixture {
protected:
    DrawnBattleHud() : BattleHudFixture(drawn()) {}
};

TEST_F(BattleHud, JoiningFillsTheBarsAndLabelsAndBuildsThePlayersIconsWithTheirCosts) {
    EXPECT_EQ(readLabel(battle->hpLabel(0))->text, "1000/1000");
    EXPECT_EQ(readLabel(battle->spLabel())->text, "100/100");
    EXPECT_FLOAT_EQ(playerView->shownHp, 1000);
    EXPECT_EQ(battle->hpLabel(1), nullptr) << "no enemy HP label without showEnermyHp = 1";
    ASSERT_EQ(battle->skillIcons(0)->count(), 3u);
    ASSERT_EQ(battle->skillIcons(1)->count(), 1u);
    std::vector<std::string> costs;
    for (engine::Object* label : *battle->spCostLabels()) costs.push_back(readLabel(dynamic_cast<engine::Node*>(label))->text);
    EXPECT_EQ(costs, (std::vector<std::string>{"10", "10", "50"}));
    EXPECT_FLOAT_EQ(dynamic_cast<engine::Node*>(battle->spCostLabels()->at<engine::Object>(2))->getPositionX(), 93);
    // Affordable icons show available, the 50-point one unavailable.
    EXPECT_EQ(icon(0)->getIconState(), SkillViewController::kIconStateAvailable);
    EXPECT_EQ(icon(2)->getIconState(), SkillViewController::kIconStateAvailable);
    // 20 points lie between the two costs, 10 and 50, so the refresh has to turn icon 2
    // unavailable and leave icon 0 as it was.
    playerView->getHero()->setCurSp(20);
    battle->updateHeroSkillIcon(playerView.get());
    EXPECT_EQ(icon(2)->getIconState(), SkillViewController::kIconStateUnavailable);
    EXPECT_EQ(icon(0)->getIconState(), SkillViewController::kIconStateAvailable);
}

TEST_F(DrawnBattleHud, TheDrawnHudShowsBothBarsAtTheirFillAndThePlayersIcons) {
    enemyView->hpChangeAni(750, 1, false, 0);  // the enemy's bar at half
    // Thirty frames give the bar's change time to finish, so the pixels below are read from a
    // settled picture.
    step(30);
    frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 640);
    // The player's HP bar, full: red from x 27 to 149 at y 284 to 290.
    const testing_support::Rgba red = pixel(140, 287);
    EXPECT_NEAR(red.r, 0xDC, 6);
    EXPECT_NEAR(red.g, 0x32, 6);
    // The enemy's bar, mirrored from x 294 leftwards, half filled: red near 294, not near 180.
    EXPECT_NEAR(pixel(285, 287).r, 0xDC, 6);
    EXPECT_NE(pixel(180, 287), pixel(285, 287));
    // The player's SP bar (x 19.5 to 117 at y 470.5), left of its label: blue.
    const testing_support::Rgba blue = pixel(30, 473);
    EXPECT_NEAR(blue.b, 0xDC, 6);
    EXPECT_NEAR(blue.r, 0x32, 6);
    // The SP label "100/100" from x 40 draws white glyphs somewhere along its cells.
    int white = 0;
    // Half-point steps from 40 to 96 give 112 samples, fine enough to meet thin glyph strokes;
    // more than four white ones count as text.
    for (float x = 40; x < 96; x += 0.5f)
        if (pixel(x, 474) == testing_support::Rgba{255, 255, 255, 255}) ++white;
    EXPECT_GT(white, 4);
    // Icon 0 of skill "skill.1" at (20, 445): its own colour under the available clip.
    const testing_support::Rgba icon0 = pixel(16, 445);
    EXPECT_GT(icon0.r, 150) << icon0;
    EXPECT_LT(icon0.g, 120) << icon0;
}

TEST_F(BattleHud, TheEnemyHpLabelExistsOnlyWithShowEnermyHpAndSitsByTheEnemysHp) {
    // The label's place depends on the HP shown: "999/999" sits at 217.5, and the longer
    // "1500/1500" ten points further left at 207.5.
    remake("\"showEnermyHp\": 1", 999);
    ASSERT_NE(battle->hpLabel(1), nullptr);
    EXPECT_FLOAT_EQ(battle->hpLabel(1)->getPositionX(), 217.5f);
    EXPECT_EQ(readLabel(battle->hpLabel(1))->text, "999/999");
    remake("\"showEnermyHp\": 1", 1500);
    EXPECT_FLOAT_EQ(battle->hpLabel(1)->getPositionX(), 207.5f);
    // Only the value 1 brings the label; 2 is not read as a plain "non-zero".
    remake("\"showEnermyHp\": 2");
    EXPECT_EQ(battle->hpLabel(1), nullptr);
    battle->setHpProgress(1.0f, 0.5f, 1);  // skipped, not a crash
    EXPECT_EQ(battle->hpLabel(1), nullptr);
}

TEST_F(DrawnBattleHud, RoundAndComboNumbersAreCappedAndTheComboStaysOnScreen) {
    QFXMovieClipStage* text = battle->textStage();
    ASSERT_NE(text, nullptr);
    // A combo asked for at x 300 is pulled in to 270 and one at 20 is pushed out to 50, a margin
    // of 50 points on either side of a 320-point width.
    battle->showCombomAni(5, false, engine::Point(300, 200));
    QFXMovieClipInstance* combo = text->getMovieClipInstanceByTag("combo");
    ASSERT_NE(combo, nullptr);
    EXPECT_FLOAT_EQ(combo->getPositionX(), 270);
    EXPECT_EQ(combo->getName(), "combo");
    // Both kinds of combo clip carry the tag "combo" and differ by name alone, so the first must
    // go before the lookup by tag can be relied on to find the second.
    combo->removeSelf();
    battle->showCombomAni(5, true, engine::Point(20, 200));
    combo = text->getMovieClipInstanceByTag("combo");
    EXPECT_FLOAT_EQ(combo->getPositionX(), 50);
    EXPECT_EQ(combo->getName(), "combox2");
    combo->removeSelf();

    // 120 draws exactly as 99, and unlike 98.
    auto drawnCombo = [&](int number) {
        // The previous clip is removed and a frame stepped first, so the bytes returned show one
        // number and no remains of the last.
        text->removeMovieClipInstanceByTag("combo");
        step();
        battle->showCombomAni(number, false, engine::Point(160, 200));
        step();
        frame = testing_support::readFramebuffer();
        // The frame is 640 wide, two pixels a point, so x 200 to 440 is centred on pixel 320,
        // which is the clip's point x 160.
        return testing_support::readFramebuffer(200, 330, 240, 120).bytes;
    };
    const auto capped = drawnCombo(120);
    EXPECT_EQ(capped, drawnCombo(99));
    // The comparison with 98 proves that the digits lie inside the region read; without it, a
    // region showing none of them would pass the equality above.
    EXPECT_NE(capped, drawnCombo(98));

    // The counter is read after both calls, so the test requires 99 by then without fixing which
    // call does the capping.
    battle->setRoundCounter(150);
    battle->showRoundAni();
    EXPECT_EQ(battle->roundCounter(), 99);
    ASSERT_NE(text->getMovieClipInstanceByTag("round"), nullptr);
    EXPECT_FLOAT_EQ(text->getMovieClipInstanceByTag("round")->getPositionY(), 410);
}

// --- using skills ---

struct Refusal {
    const char* name;
    std::function<void(BattleHud&)> arrange;
    int index;
    const char* message;
};

TEST_F(BattleHud, EachRefusalOfUseSkillShowsItsMessageWhenTouchedAndNothingInAutomaticRelease) {
    // The numbers sit right at the limits: 9 points are one short of icon 0's cost of 10, and icon
    // 2 is refused because icon 1, of the same mutex type, is already waiting.
    const Refusal cases[] = {
        {"already queued", [](BattleHud& t) { ASSERT_TRUE(t.battle->useSkill(0, false)); }, 0,
         "这个技能正在等待释放"},
        {"same mutex type waiting", [](BattleHud& t) { ASSERT_TRUE(t.battle->useSkill(1, false)); }, 2,
         "已经有相同类型的技能在等待释放了"},
        {"SP short", [](BattleHud& t) { t.playerView->getHero()->setCurSp(9); }, 0, "sp点不够"},
        {"shape not dissolved", [](BattleHud& t) { t.icon(1)->waitingForShape = true; }, 1, "需要消除指定得图形"},
        {"used this round", [](BattleHud& t) {
             ASSERT_TRUE(t.battle->useSkill(0, false));
             // Emptying the queue rules out the "already queued" refusal, so this one has to come
             // from the record of skills used in the round.
             t.playerView->getSkillToUse()->removeAllObjects();  // the skill acted
         }, 0, "技能一回合只能释放一次!"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        remake("");
        c.arrange(*this);
        // Read after arrange, which may itself have queued and paid for a skill; the refusals are
        // measured against this state.
        const int sp = playerView->getHero()->getCurSp();
        const std::size_t queued = playerView->getSkillToUse()->count();
        // The automatic call goes first because the messages must still be empty after it; the
        // touch that follows then accounts for the single message found.
        EXPECT_FALSE(battle->useSkill(c.index, false));
        EXPECT_TRUE(messages().empty()) << "silent in automatic release";
        EXPECT_FALSE(battle->useSkill(c.index, true));
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(playerView->getHero()->getCurSp(), sp) << "nothing else changes";
        EXPECT_EQ(playerView->getSkillToUse()->count(), queued);
    }
}

TEST_F(BattleHud, AUsedSkillIsQueuedPaidForAndListedAndMutexZeroBlocksNothing) {
    remake("");
    ASSERT_TRUE(battle->useSkill(0, true));
    EXPECT_EQ(playerView->getHero()->getCurSp(), 90);
    EXPECT_EQ(playerView->shownSp, 90);
    EXPECT_EQ(readLabel(battle->spLabel())->text, "90/100");
    EXPECT_EQ(battle->roundSkillList(), "2001");
    EXPECT_TRUE(icon(0)->iconClip() && icon(0)->iconClip()->getName() == "skill.ready");
    // 2002 (mutex 3) next to 2001 (mutex 0): nothing blocks.
    ASSERT_TRUE(battle->useSkill(1, true));
    EXPECT_EQ(battle->roundSkillList(), "2001,2002");
    EXPECT_TRUE(messages().empty());
    // The player has three icons, so -1 and 7 fall outside on either side; both are refused
    // without a message, even on a touch.
    EXPECT_FALSE(battle->useSkill(-1, true));
    EXPECT_FALSE(battle->useSkill(7, true)) << "no icon there";
    battle->chageStatus(kStatusAttackStart);
    // Clearing the round's list and the queue takes away the other grounds for refusing skill 0,
    // which leaves the status as the reason.
    battle->setRoundSkillList("");
    playerView->getSkillToUse()->removeAllObjects();
    EXPECT_FALSE(battle->useSkill(0, true)) << "the attack phase has begun";
    EXPECT_TRUE(messages().empty());
}

TEST_F(BattleHud, TouchingAnIconUsesIt480PointScreenFromStatus4AndNotFromStatus10) {
    ASSERT_EQ(battle->getStatus(), kStatusMove);
    // The queue keeps the order of the taps and holds the icon controllers themselves, which is
    // why its entries are compared with icon(0) and icon(1).
    tap(engine::Point(39, 464));
    EXPECT_EQ(playerView->getSkillToUse()->count(), 1u);
    EXPECT_EQ(playerView->getSkillToUse()->at<SkillViewController>(0), icon(0));
    tap(engine::Point(41, 440));
    ASSERT_EQ(playerView->getSkillToUse()->count(), 2u);
    EXPECT_EQ(playerView->getSkillToUse()->at<SkillViewController>(1), icon(1));
    tap(engine::Point(150, 440));
    EXPECT_EQ(playerView->getSkillToUse()->count(), 2u) << "no icon there";

    remake("");
    battle->chageStatus(kStatusAttackStart);
    tap(engine::Point(39, 464));
    EXPECT_EQ(playerView->getSkillToUse()->count(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(BattleHud, AutomaticReleaseQueuesOneAffordableSkillPerFrameInIconOrderAndStopsAtTheTooExpensive) {
    auto* host = dynamic_cast<orn::Player*>(GameData::getInstance()->hostPlayer);
    ASSERT_NE(host, nullptr);
    battle->spChange(40, playerView.get(), kOptDesc);  // 60 left
    step(3);
    EXPECT_EQ(playerView->getSkillToUse()->count(), 0u) << "\"skillIsAuto\" 1: automatic release off";
    // The flag reads the other way round from its name: 0 switches automatic release on, and the 1
    // from the set-up kept it off during the three frames above.
    host->skillIsAuto = 0;
    std::vector<std::size_t> queued;
    for (int frame = 0; frame < 4; ++frame) {
        step();  // the move phase releases automatically every frame
        queued.push_back(playerView->getSkillToUse()->count());
    }
    // 10 and 10 are taken, then 50 exceeds the 40 left.
    EXPECT_EQ(queued, (std::vector<std::size_t>{1, 2, 2, 2}));
    EXPECT_EQ(playerView->getSkillToUse()->at<SkillViewController>(0), icon(0));
    EXPECT_EQ(playerView->shownSp, 40);
    EXPECT_TRUE(messages().empty());
}

TEST_F(BattleHud, GreyingTheBoardAndRestoringItClearsTheGreyOutFlag) {
    playerView->changeBallToGray(3.0f);
    EXPECT_TRUE(playerView->grayPending);
    EXPECT_FLOAT_EQ(playerView->grayValue, 3.0f);
    battle->changeToGray(false);
    EXPECT_FALSE(playerView->grayPending);
    // The player's flag was cleared just before, so finding it set here could only be the work of
    // the enemy's call.
    enemyView->changeBallToGray(2.0f);
    EXPECT_FALSE(playerView->grayPending) << "only the player's board greys";
}

TEST_F(BattleHud, TheUncalledHelpersAverageCellsAndShakeTheLayerBackToTheOrigin) {
    engine::Array* balls = engine::Array::create();
    // The averages are cut down, not rounded: columns 0, 3 and 4 sum to 7, and 7 / 3 gives 2; rows
    // 0, 1 and 4 sum to 5, and 5 / 3 gives 1.
    for (auto [c, r] : {std::pair{0, 0}, {3, 1}, {4, 4}}) balls->addObject(battle->ballAt(c, r));
    const BoardCellIndex centre = GameLayer::caluCenterPoint(balls);
    EXPECT_EQ(centre.column, 2);
    EXPECT_EQ(centre.row, 1);
    battle->specEvent1(1);
    // One step of 1/24 second is enough to see the layer displaced, and ten more must bring it
    // back to exactly 0, or the board would stay shifted.
    step(1, 1.0 / 24);
    EXPECT_NE(battle->getPositionY(), 0);
    step(10, 1.0 / 24);
    EXPECT_FLOAT_EQ(battle->getPositionY(), 0);
}

}  // namespace
}  // namespace battle_test
