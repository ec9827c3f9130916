/*
 * Checks the panel a battle layer shows while a round's attacks play back: ball counters, value
 * clips, a skill clip with its light, and a combo clip. Tests call the layer's play, show and
 * close methods, step frames where a clip event has to fire, and read which layers are then drawn.
 * In the counters and value clips a digit d is layer d, 10 + d, 20 + d or 30 + d, depending on its
 * place. The value clips put the units in the first ten layers, the counters the hundreds, so
 * their expected lists read in opposite directions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/NumberChangeAction.h"
#include "data/Skill.h"
#include "data/SkillConfig.h"
#include "engine/platform/AudioEngine.h"
#include "engine/scene/Sprite.h"
#include "tests/battle/BattleHudFixture.h"
#include "ui/movieclip/QFXMovieClipStage.h"

namespace battle_test {
namespace {

// The layers a panel clip draws now, among the first 64.
std::vector<int> shown(const QFXMovieClipInstance* clip) {
    std::vector<int> layers;
    // Scans upwards, so the result is in rising order and an expected list has to be written the
    // same way.
    for (int item = 0; item < 64; ++item)
        if (clip->isLayerShown(item)) layers.push_back(item);
    return layers;
}

// Appends both ends as well: range({9, 19, 29}, 30, 42) gives the three digit layers followed by
// thirteen more, 16 in all.
std::vector<int> range(std::vector<int> head, int from, int to) {
    for (int layer = from; layer <= to; ++layer) head.push_back(layer);
    return head;
}

// The log keeps growing, so this is a running total; a caller takes the difference of two counts
// to see what one action played.
int soundsPlayed(const std::string& name) {
    int count = 0;
    for (const engine::AudioEvent& event : engine::AudioEngine::getInstance().log())
        if (event.call.rfind("play", 0) == 0 && event.name.find(name) != std::string::npos) ++count;
    return count;
}

class RoundPanel : public BattleHudFixture {};
class DrawnRoundPanel : public BattleHudFixture {
protected:
    DrawnRoundPanel() : BattleHudFixture(drawn()) {}
};

TEST_F(RoundPanel, ThePanelIsBuiltOnceAtZ1100WithEveryClipAtRestAndItsDigitsAtZero) {
    QFXMovieClipStage* stage = battle->panelStage();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getParent(), battle);
    EXPECT_EQ(stage->getZOrder(), GameLayer::kPanelZ);
    const float counterX[] = {42, 103, 167, 232, 296};
    for (int kind = 1; kind <= 5; ++kind) {
        QFXMovieClipInstance* counter = battle->panelCounter(kind);
        ASSERT_NE(counter, nullptr) << kind;
        EXPECT_EQ(counter->getName(), "jump." + std::to_string(kind));
        EXPECT_FLOAT_EQ(counter->getPositionX(), counterX[kind - 1]);
        EXPECT_FLOAT_EQ(counter->getPositionY(), 275);
        EXPECT_FLOAT_EQ(counter->getScaleX(), 0.5f);
        EXPECT_EQ(shown(counter), (std::vector<int>{0, 10, 20, 30}));
    }
    for (int index = 1; index <= 5; ++index) {
        QFXMovieClipInstance* value = battle->panelValue(index);
        ASSERT_NE(value, nullptr) << index;
        EXPECT_FALSE(value->isEnable());
        // The first three clips have four digit places and the last two have three, so the layers
        // that stay on whatever the number is start at 40 or at 30.
        EXPECT_EQ(shown(value), index <= 3 ? range({0, 10, 20, 30}, 40, 52) : range({0, 10, 20}, 30, 42));
    }
    EXPECT_FALSE(battle->panelSkillLight()->isEnable());
    EXPECT_FALSE(battle->panelSkill()->isEnable());
    EXPECT_FALSE(battle->panelCombo()->isEnable());
    EXPECT_EQ(shown(battle->panelCombo()), (std::vector<int>{0, 3, 15, 21}));
    EXPECT_EQ(battle->panelCounter(0), nullptr);
    EXPECT_EQ(battle->panelValue(6), nullptr);
}

TEST_F(RoundPanel, ValuesAreCappedAndShownDigitByDigit) {
    battle->showFightInfoLayer();
    struct Case {
        int index;  // 1-3 an attack, 4 the attack gain, 5 the defence gain
        int value;
        std::vector<int> layers;
    };
    // Read from the units up: 407 is 7, 10 + 0, 20 + 4, 30 + 0. The four-place clips cap 12345 at
    // 9999, the three-place ones cap 1500 and 1000 at 999. -30 shows as 0, not as 30, which would
    // light layer 13.
    const std::vector<Case> cases = {
        {1, 12345, range({9, 19, 29, 39}, 40, 52)},
        {2, 9999, range({9, 19, 29, 39}, 40, 52)},
        {3, 407, range({7, 10, 24, 30}, 40, 52)},
        {1, -30, range({0, 10, 20, 30}, 40, 52)},  // no sign on the panel
        {4, 1500, range({9, 19, 29}, 30, 42)},
        {4, 1000, range({9, 19, 29}, 30, 42)},
        {5, 999, range({9, 19, 29}, 30, 42)},
        {5, 56, range({6, 15, 20}, 30, 42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.index << " = " << c.value);
        QFXMovieClipInstance* clip = battle->panelValue(c.index);
        // Parks the clip away from its start, so that frame 0 and a running clip afterwards can
        // only come from the replay.
        clip->gotoAndStop(3);
        const int sounds = soundsPlayed("SE-StUP.mp3");
        if (c.index == 1) battle->jsPlayAttack1(c.value);
        if (c.index == 2) battle->jsPlayAttack2(c.value);
        if (c.index == 3) battle->jsPlayAttack3(c.value);
        if (c.index == 4) battle->jsPlayAddAttack(c.value);
        if (c.index == 5) battle->jsPlayAddDefence(c.value);
        EXPECT_EQ(shown(clip), c.layers);
        EXPECT_EQ(clip->getCurrentFrame(), 0);
        EXPECT_FALSE(clip->isStopped());
        EXPECT_EQ(soundsPlayed("SE-StUP.mp3") - sounds, c.index >= 4 ? 1 : 0);
    }
}

TEST_F(RoundPanel, AValueReplaysItsBallCounterWhoseChangeEventShowsTheRoundCount) {
    // The attack of kind 3 replays counter 3, the attack gain counter 4, the defence gain counter 5.
    playerView->ball3 = 25;
    playerView->ball4 = 7;
    playerView->ball5 = 130;
    // Every counter is stopped first, so one found running was replayed by a call below.
    for (int kind = 1; kind <= 5; ++kind) battle->panelCounter(kind)->gotoAndStop(0);
    battle->jsPlayAttack3(10);
    battle->jsPlayAddAttack(10);
    battle->jsPlayAddDefence(10);
    EXPECT_TRUE(battle->panelCounter(1)->isStopped());
    EXPECT_FALSE(battle->panelCounter(3)->isStopped());
    step(6);  // "CHANGE" fires as frame 1 ends
    // Hundreds come first here: 25 is 0, 10 + 2, 20 + 5, and 130 is 1, 10 + 3, 20 + 0. The fourth
    // place stays at 30, because counts are capped at 999 (1234 below gives three nines) and
    // negative ones become 0.
    EXPECT_EQ(shown(battle->panelCounter(3)), (std::vector<int>{0, 12, 25, 30}));
    EXPECT_EQ(shown(battle->panelCounter(4)), (std::vector<int>{0, 10, 27, 30}));
    EXPECT_EQ(shown(battle->panelCounter(5)), (std::vector<int>{1, 13, 20, 30}));
    EXPECT_EQ(shown(battle->panelCounter(1)), (std::vector<int>{0, 10, 20, 30})) << "not replayed";
    EXPECT_EQ(NumberChangeAction::digitLayers(1234), (std::vector<int>{9, 19, 29, 30})) << "three places";
    EXPECT_EQ(NumberChangeAction::digitLayers(-3), (std::vector<int>{0, 10, 20, 30}));
    // The board's counting replays its kind too, and kinds outside 1 to 5 play nothing.
    playerView->ball2 = 4;
    battle->showNumChangeAni(2);
    battle->showNumChangeAni(6);
    battle->showNumChangeAni(0);
    step(6);
    EXPECT_EQ(shown(battle->panelCounter(2)), (std::vector<int>{0, 10, 24, 30}));
}

TEST_F(RoundPanel, OpeningShowsTheComboOnlyFromOne) {
    struct Case {
        int combo;
        bool enabled;
        std::vector<int> layers;
    };
    // The tens are in layers 1 to 10 and the units in 11 to 20: 23 is 1 + 2 and 11 + 3, and 105
    // drops its hundreds to give 1 + 0 and 11 + 5. Zero runs first, on a clip that still has the
    // layers it was built with.
    for (const Case& c : std::vector<Case>{{0, false, {0, 3, 15, 21}},
                                           {7, true, {0, 1, 18, 21}},
                                           {23, true, {0, 3, 14, 21}},
                                           {105, true, {0, 1, 16, 21}}}) {
        SCOPED_TRACE(c.combo);
        battle->closeFightInfoLayer();
        playerView->combo = c.combo;
        battle->showFightInfoLayer();
        EXPECT_EQ(battle->panelCombo()->isEnable(), c.enabled);
        EXPECT_EQ(shown(battle->panelCombo()), c.layers);
        EXPECT_EQ(battle->panelCombo()->isStopped(), !c.enabled);
        for (int index = 1; index <= 5; ++index) EXPECT_TRUE(battle->panelValue(index)->isEnable());
    }
}

TEST_F(RoundPanel, ClosingHidesTheBackgroundDisablesTheClipsAndResetsTheCounters) {
    // A combo above 0, a count of 9 and a played skill give the close something to undo; on a
    // fresh panel the checks after it would pass without it.
    playerView->combo = 4;
    playerView->ball1 = 9;
    battle->showFightInfoLayer();
    battle->jsPlayAttack1(120);
    battle->jsPlaySkill(playerView->getHero()->getSkillList()->at<Skill>(0)->getConfig());
    step(6);
    ASSERT_EQ(shown(battle->panelCounter(1)), (std::vector<int>{0, 10, 29, 30}));
    ASSERT_TRUE(battle->panelSkill()->isEnable());
    battle->closeFightInfoLayer();
    for (int index = 1; index <= 5; ++index) EXPECT_FALSE(battle->panelValue(index)->isEnable());
    EXPECT_FALSE(battle->panelSkillLight()->isEnable());
    EXPECT_FALSE(battle->panelSkill()->isEnable());
    EXPECT_FALSE(battle->panelCombo()->isEnable());
    for (int kind = 1; kind <= 5; ++kind)
        EXPECT_EQ(shown(battle->panelCounter(kind)), (std::vector<int>{0, 10, 20, 30})) << kind;
}

TEST_F(RoundPanel, ARoundOpensThePanelBehindItsBackgroundAndItsEndClosesIt) {
    // Found among the children by its z order of 40 and its type, so another sprite at that z
    // order would make the search ambiguous.
    engine::Node* background = nullptr;
    for (engine::Node* child : battle->getChildren())
        if (child->getZOrder() == 40 && dynamic_cast<engine::Sprite*>(child)) background = child;
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->isVisible());
    // Cuts the move phase short, so the attacks start within the limit of 300 given below.
    battle->setMoveTimeLeft(0.05f);
    ASSERT_TRUE(stepUntilStatus(kStatusAttackPlayback, 300));
    EXPECT_TRUE(background->isVisible());
    for (int index = 1; index <= 5; ++index) EXPECT_TRUE(battle->panelValue(index)->isEnable()) << index;
    // The round ends as the playback does (the battle stays until a later frame, whoever died).
    for (int frame = 0; frame < 3000 && battle->getStatus() == kStatusAttackPlayback; ++frame) step();
    // Tells a finished round from a playback that merely used up the 3000 frames.
    ASSERT_EQ(battle->getStatus(), kStatusRoundEnd);
    step();
    ASSERT_EQ(handOvers, 0);
    EXPECT_FALSE(background->isVisible());
    for (int index = 1; index <= 5; ++index) EXPECT_FALSE(battle->panelValue(index)->isEnable()) << index;
}

TEST_F(DrawnRoundPanel, ASkillIsShownWithItsOwnNameAndIconPictures) {
    SkillConfig* config = playerView->getHero()->getSkillList()->at<Skill>(0)->getConfig();
    ASSERT_NE(config, nullptr);
    battle->showFightInfoLayer();
    step(3);
    // pixel() looks at the captured frame, so a new capture is needed before each look at the
    // screen; without the second one below, icon would equal before.
    frame = testing_support::readFramebuffer();
    const testing_support::Rgba before = pixel(90, 25);
    battle->jsPlaySkill(config);
    EXPECT_TRUE(battle->panelSkillLight()->isEnable());
    EXPECT_TRUE(battle->panelSkill()->isEnable());
    step(12);
    frame = testing_support::readFramebuffer();
    // The icon (80 x 80 of 5A8CC8) now fills the icon box left of the centre, the name (F0DCA0) the
    // box right of it.
    const testing_support::Rgba icon = pixel(90, 25);
    // Each channel may be off by 8, so red 0x5A, which is 90, passes from 82 to 98.
    EXPECT_NEAR(icon.r, 0x5A, 8) << icon;
    EXPECT_NEAR(icon.g, 0x8C, 8) << icon;
    EXPECT_NEAR(icon.b, 0xC8, 8) << icon;
    EXPECT_NE(icon, before);
    const testing_support::Rgba name = pixel(134, 25);
    EXPECT_NEAR(name.r, 0xF0, 8) << name;
    EXPECT_NEAR(name.g, 0xDC, 8) << name;
    EXPECT_NEAR(name.b, 0xA0, 8) << name;
}

}  // namespace
}  // namespace battle_test
