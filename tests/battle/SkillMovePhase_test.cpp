/*
 * Runs skills inside the move phase of a stepped battle and checks when they act and what they do
 * to the board, the drag and the skill queue. Each test builds a fight with its own rows, sets the
 * move time left, triggers or queues a skill and then steps. The fight mode lives in the shared
 * GameData, so the tests that change it put it back to 0 themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameData.h"
#include "battle/GameLayer.h"
#include "battle/HeroViewController.h"
#include "battle/SkillViewController.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "tests/battle/SkillFixture.h"

namespace battle_test {
namespace {

// Adds readings of the board, the sounds and the clock, which the tests compare before and after a
// skill.
class SkillMovePhase : public SkillFixture {
public:
    int count(char kind) const {
        int n = 0;
        for (const std::string& line : boardRows())
            n += static_cast<int>(std::count(line.begin(), line.end(), kind));
        return n;
    }
    // Counts every time the sound was played so far, so a test compares it with an earlier count.
    std::size_t sounds(const std::string& sound) const {
        const std::vector<std::string> names = effectsPlayed();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), sound));
    }
    static double seconds() {
        const engine::WallTime now = engine::Clock::get().wallTime();
        return static_cast<double>(now.seconds) + static_cast<double>(now.microseconds) / 1e6;
    }
    // Each of the kinds 1 to 5 appears six times, which gives the 6 in the expected counts below.
    const std::vector<std::string> kBoard = {"111222", "333444", "555111", "222333", "444555"};
};

TEST_F(SkillMovePhase, ABallChangeSkillHoldsTheBoardChangesAtMostXBallsAndPlaysItsSoundTenFramesLate) {
    std::vector<std::string> firstRun;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // A new fight for each run, so the second starts from the same state and differs only if
        // the choice of balls does.
        withRows({row(2001, {"1512"}, {"4,0"}, {"0"})});
        setBoard(kBoard);
        battle->setMoveTimeLeft(20.0f);
        // The balls are picked with this shared generator, so seeding it alike makes both runs
        // comparable. The battle's own generator is watched through drawsMade and must stay
        // untouched.
        engine::Random::shared().seed(4242);
        const int draws = drawsMade();
        const std::size_t soundsBefore = sounds("changeColor.mp3");
        ASSERT_TRUE(battle->useSkill(0, false));
        step();
        const double started = seconds();
        EXPECT_FALSE(battle->boardInputAllowed()) << "the board takes no drag while the change plays";
        EXPECT_TRUE(playerView->getSkillQueue()->empty());
        drag({{0, 1}, {1, 1}});
        EXPECT_EQ(battle->selectedBall(), nullptr);
        // The delays count in the fighter's frames, not in engine steps. At 30 frames a second,
        // for example, 20 of them last about 0.67 s.
        const double fighterFrame = 1.0 / playerView->getFrameRate();
        int frames = 0;
        while (sounds("changeColor.mp3") == soundsBefore && frames < 300) {
            step();
            ++frames;
        }
        ASSERT_LT(frames, 300) << "the sound never played";
        // Ten of the fighter's frames before the change starts, ten more before its sound.
        EXPECT_GE(seconds() - started, 20 * fighterFrame - kFrame);
        // Time is read only after whole steps, so the sound may be noticed up to two steps late.
        EXPECT_LE(seconds() - started, 20 * fighterFrame + 2 * kFrame);
        for (int i = 0; i < 300 && !battle->boardInputAllowed(); ++i) step();
        EXPECT_TRUE(battle->boardInputAllowed());
        // Code 1512 with the value 4 turns four balls of kind 1 into kind 2: 6 - 4 = 2 are left
        // and 6 + 4 = 10 result.
        EXPECT_EQ(count('1'), 6 - 4);
        EXPECT_EQ(count('2'), 6 + 4);
        EXPECT_EQ(drawsMade(), draws) << "the battle's generator is not drawn";
        if (run == 0) {
            firstRun = boardRows();
        } else {
            EXPECT_EQ(boardRows(), firstRun) << "the same engine::Random seed picks the same balls";
        }
    }
}

struct AnnounceCase {
    int skill;  // 0 aims at the foe, 1 at its owner
    int mode;
    bool tutorial;
    bool sent;
};

TEST_F(SkillMovePhase, ARoundReleaseSkillAtTheFoeIsAnnouncedOnlyOnlineOutsideTheTutorialAndEndsTheDrag) {
    // Only the first row meets all three conditions; each other row breaks exactly one: the
    // target, the mode or the tutorial.
    const AnnounceCase cases[] = {
        {0, 1, false, true}, {1, 1, false, false}, {0, 0, false, false}, {0, 1, true, false}};
    for (const AnnounceCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "skill " << c.skill << " mode " << c.mode << " tutorial " << c.tutorial);
        // Both skills are released at 70, so the only difference between them that matters here is
        // the target: 2110 aims at the foe, 1110 at its owner.
        withRows({row(2001, {"2110"}, {"0.8,0"}, {"70"}), row(2002, {"1110"}, {"1.2,0"}, {"70"})});
        battle->setMoveTimeLeft(20.0f);
        setBoard(kBoard);
        // A ball held, not yet moved: the move phase goes on under the finger.
        const int finger = touches.begin(cellCentre(0, 0));
        step();
        ASSERT_TRUE(battle->isDragging());
        GameData::getInstance()->fightMode = c.mode;
        tutorial.active = c.tutorial;
        tutorial.current = 9000;
        // Emptied so that the search below finds only a sendSkill call of this case.
        controller.calls.clear();
        ASSERT_TRUE(battle->useSkill(c.skill, false));
        step(2);
        EXPECT_TRUE(playerView->getSkillQueue()->empty()) << "it acted at 70";
        EXPECT_TRUE(icon(c.skill)->activated);
        EXPECT_FALSE(battle->isDragging()) << "the drag under way ended";
        const bool sent = std::find(controller.calls.begin(), controller.calls.end(),
                                    "sendSkill(" + std::to_string(c.skill) + ")") != controller.calls.end();
        EXPECT_EQ(sent, c.sent);
        // The finger is lifted and the mode and tutorial reset, so that the next case builds its
        // fight from the same start.
        touches.end(finger);
        GameData::getInstance()->fightMode = 0;
        tutorial.active = false;
    }
}

TEST_F(SkillMovePhase, TheEnemysRoundReleaseSkillActsOnlineOrOnceAtMostTwentySecondsAreLeft) {
    withRows({row(2005, {"1110"}, {"1.2,0"}, {"70"})});
    enemyView->addSkill(enemySkill());
    battle->setMoveTimeLeft(25.0f);
    // Three steps take little from the 25 s, so the time left stays well above the limit of 20.
    step(3);
    EXPECT_EQ(enemyView->getSkillQueue()->count(), 1u) << "25 s left offline: it waits";
    EXPECT_FLOAT_EQ(enemyView->attackFactor, 1.0f);
    battle->setMoveTimeLeft(19.9f);
    step(2);
    EXPECT_TRUE(enemyView->getSkillQueue()->empty());
    EXPECT_FLOAT_EQ(enemyView->attackFactor, 1.2f);

    // A fresh fight brings the attack factor and the queue back to their start before the online
    // half.
    withRows({row(2005, {"1110"}, {"1.2,0"}, {"70"})});
    GameData::getInstance()->fightMode = 1;
    enemyView->addSkill(enemySkill());
    battle->setMoveTimeLeft(25.0f);
    step(2);
    EXPECT_TRUE(enemyView->getSkillQueue()->empty()) << "online it acts at once";
    GameData::getInstance()->fightMode = 0;
}

}  // namespace
}  // namespace battle_test
