// The director in the booted main scene: registered as the tutorial role and the battle's tutorial,
// given the overlay the main scene makes, and run at game entry.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/ScreenFactory.h"
#include "app/ScreenRoles.h"
#include "battle/BattleTutorial.h"
#include "data/Player.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "tests/screens/front/tutorial/RecordingOverlay.h"
#include "tests/support/MainSceneFixture.h"

namespace {

using tutorial_test::RecordingOverlay;

// Boots the real main scene with graphics on, but registers a recording overlay under the name the
// scene looks up, so the tests can read which steps reached it. They normally boot to the entry
// point, put a host player in place and enter the game, then look at the director's stage, the
// logged step events and the overlay.
class TutorialSceneTest : public testing_support::MainSceneFixture {
protected:
    TutorialSceneTest() : MainSceneFixture(withGl()) {}
    // Static because it runs to make the argument of the base class constructor, before this
    // object's own part exists.
    static Options withGl() {
        Options options;
        options.withGl = true;
        return options;
    }
    // The main scene makes the recording overlay in place of the overlay screen.
    void beforeLaunch() override { registerScreenClass<RecordingOverlay>("TutoLayer"); }

    static TutoHelper* director() { return TutoHelper::getInstance(); }
    // Null if the scene made some other class, which the first test checks before the rest rely on
    // it.
    RecordingOverlay* overlay() const { return dynamic_cast<RecordingOverlay*>(mainScene()->getTutoLayer()); }
    std::vector<std::string> stepEvents() const {
        std::vector<std::string> names;
        for (const auto& call : host->callsOf("quillfenLogEvent")) {
            const std::string& name = call.arguments.front();
            // rfind with position 0 looks at the start of the name only, so this is a prefix test.
            // The finish event is let through too, which means an empty result also shows that no
            // tutorial was reported as finished.
            if (name.rfind("TUTORIAL_STEP_", 0) == 0 || name == "PLAYER_FINISH_TUTORIAL")
                names.push_back(name);
        }
        return names;
    }
    // A player entering the game with that tutorial progress.
    void enterWith(bool tutoFinish, int tutoStage) {
        orn::Player* player = orn::Player::createPlayer("Ayla", 1);
        player->tutoFinish = tutoFinish;
        player->tutoStage = tutoStage;
        GameData::getInstance()->setHostPlayer(player);
        // Cleared after the player is set and before the game is entered, so the events read later
        // come from this entry and not from the boot.
        host->clearCalls();
        mainScene()->enterGame();
    }
};

TEST_F(TutorialSceneTest, TheDirectorIsTheTutorialOfTheSceneAndTheBattle) {
    EXPECT_EQ(tutorialRole(), director());
    EXPECT_EQ(BattleTutorial::current(), director());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(director()->getTutoLayer(), mainScene()->getTutoLayer());
    EXPECT_EQ(director()->stage, 0);
    // Stage 0, before anyone has entered, already counts as being in the tutorial.
    EXPECT_TRUE(director()->isInTuto()) << "before game entry";
}

// The player has tutoStage 1 just as in the next test; the finished flag alone makes the
// difference. No step may be shown or logged.
TEST_F(TutorialSceneTest, AFinishedPlayerEntersWithoutALesson) {
    ASSERT_TRUE(bootToEntry());
    EXPECT_EQ(director()->stage, 9999) << "the new account has its tutorial finished";
    enterWith(true, 1);
    EXPECT_EQ(director()->stage, 9999);
    EXPECT_TRUE(overlay()->shown.empty());
    EXPECT_TRUE(stepEvents().empty());
}

TEST_F(TutorialSceneTest, AnUnfinishedPlayerGetsTheOnceOnlyLessonOnTheScenesOverlay) {
    ASSERT_TRUE(bootToEntry());
    enterWith(false, 1);
    // Comparing the whole list also proves that nothing else was logged, neither a second step nor
    // the finish event.
    EXPECT_EQ(stepEvents(), std::vector<std::string>{"TUTORIAL_STEP_1001"});
    EXPECT_EQ(director()->stage, 7000);
    EXPECT_TRUE(director()->isOnceTuto());
    // Exactly one step, which also makes the call to front() below valid.
    ASSERT_EQ(overlay()->shown.size(), 1u);
    const tutorial_test::ShownStep& step = overlay()->shown.front();
    EXPECT_EQ(step.desc, "totuDialogConfig:content:21");
    EXPECT_EQ(step.eventName, "SHOW_HOME_VIEW");
    EXPECT_EQ(step.clickEventName, "SHOW_HOME_SHOP_VIEW");
    EXPECT_EQ(step.hotRect.origin.x, 140);
    EXPECT_EQ(step.hotRect.origin.y, 160) << "the normal screen's rectangle";
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_EQ(overlay()->count("hideTutoBg"), 1);
    // Lets the scene run on for a few ticks to show that time alone does not move the lesson
    // forward.
    ticks(3);
    EXPECT_EQ(director()->stage, 7000) << "the scene's tick leaves the lesson alone";
}

TEST_F(TutorialSceneTest, TheFirstFightLessonOfANewPlayer) {
    ASSERT_TRUE(bootToEntry());
    // No host player at all, as opposed to one without a name; the lesson must take the same
    // ending for both.
    GameData::getInstance()->setHostPlayer(nullptr);
    host->clearCalls();
    director()->showTutoFight();
    ASSERT_NE(director()->getStepList(), nullptr);
    // 25 shared steps plus the new player's two, 27 and 28.
    EXPECT_EQ(director()->getStepList()->count(), 27u);
    EXPECT_EQ(stepEvents(), std::vector<std::string>{"TUTORIAL_STEP_1"});
    ASSERT_EQ(overlay()->shown.size(), 1u);
    EXPECT_EQ(overlay()->shown.front().eventName, "TUTO_SHOW_BG");
    EXPECT_EQ(director()->stage, 1);
    frames(2);
    director()->cleanTutoStatus();
    // Cleaning ends at 9999, the same stage a finished player has, and hides the overlay.
    EXPECT_EQ(director()->stage, 9999);
    EXPECT_FALSE(overlay()->isVisible());
}

TEST_F(TutorialSceneTest, NeitherTheDirectorNorTheOverlayIsAPlaceholder) {
    std::ifstream in(std::string(RILO_SOURCE_DIR) + "/screens/PLACEHOLDERS.md");
    ASSERT_TRUE(in);
    // The extra brackets around the first iterator keep the line from being read as a function
    // declaration.
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Finding the heading proves the text was really read. An empty string would pass the two
    // checks below without showing anything.
    EXPECT_NE(list.find("# Placeholder screens"), std::string::npos) << "the list was read";
    EXPECT_EQ(list.find("TutoHelper"), std::string::npos);
    EXPECT_EQ(list.find("TutoLayer"), std::string::npos);
}

}  // namespace
