// Every lesson played from its first step to its last through the lesson walker on the booted game
// (sample package, real gateway and emulation), on both screen sizes: the steps in order with their
// analytics events, the stages the steps carry, the end each lesson comes to, and the save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "engine/platform/FileUtils.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "screens/front/startup/ChooseLoginView.h"
#include "screens/front/startup/SelectHeroView.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"
#include "screens/front/tutorial/TutoLessons.h"
#include "tests/support/LessonRun.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/SceneQuery.h"
#include "tests/support/ScreenRecorders.h"

namespace {

using testing_support::MainSceneFixture;

// The fight lesson's sandbox (the sample's "tutoPlayerInfo") carries skill 2002, whose sequence the
// battle loads before the first fight.
constexpr const char* kSandboxSkillSequence = "var/skill/particle/2002.pd";

struct WalkCase {
    // Also picks the branches in the test and the kind in kindOf(), so the spelling must match
    // there.
    const char* lesson;
    bool tall;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.lesson << (c.tall ? " tall" : "");
}

class LessonWalk : public MainSceneFixture, public ::testing::WithParamInterface<WalkCase> {
protected:
    // Static because it runs in the constructor's initializer list, before the base class exists.
    // The short screen keeps the default frame height.
    static Options sampleOptions(bool tall) {
        Options options;
        options.installKey = false;
        options.withGl = true;
        if (tall) options.frameHeight = 1136;
        return options;
    }
    LessonWalk() : MainSceneFixture(sampleOptions(GetParam().tall)) {}
    void SetUp() override {
        MainSceneFixture::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so no lesson is started on a
        // game that did not boot.
        ASSERT_TRUE(bootToEntry());
        ticks(5);
    }
    static TutoHelper* director() { return TutoHelper::getInstance(); }
    static GameData* game() { return GameData::getInstance(); }
    // Returns the raw bytes, so two calls can be compared for any change at all. A missing file
    // reads as empty.
    std::string saveFile() const {
        std::ifstream in(game()->dataDirectory + "/" + GameData::kSaveFileName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> stepEvents() const {
        std::vector<std::string> names;
        // Covers all calls since the host was created, including those made during the boot, so a
        // test must note the count before its lesson. Searching backwards from position 0 makes
        // rfind() a prefix test.
        for (const auto& call : host->callsOf("quillfenLogEvent"))
            if (!call.arguments.empty() && call.arguments.front().rfind("TUTORIAL_STEP_", 0) == 0)
                names.push_back(call.arguments.front());
        return names;
    }
    // The once-only lesson a fresh account starts is ended, and the lesson started as the game does.
    void start(const std::string& lesson) {
        // A fatal failure here leaves only this helper; the calling test carries on to its own
        // checks.
        ASSERT_TRUE(autoplay::startLesson(lesson));
        frames(2);
    }
};

// Any name not listed counts as Once, so a new lesson needs a line here or its events are checked
// against the wrong base.
TutoLessonKind kindOf(const std::string& lesson) {
    if (lesson == "fight") return TutoLessonKind::Fight;
    if (lesson == "adventure") return TutoLessonKind::Adventure;
    if (lesson == "pvp") return TutoLessonKind::Pvp;
    if (lesson == "combine") return TutoLessonKind::Combine;
    if (lesson == "reward") return TutoLessonKind::Reward;
    return TutoLessonKind::Once;
}

// Takes a snapshot of the host player, the save file and the event count, walks the lesson, and
// then compares. What is expected at the end depends on whether the lesson ends by its list or by
// a dialog, and on whether it swaps the host player.
TEST_P(LessonWalk, TheLessonPlaysFromItsFirstStepToItsEnd) {
    const std::string lesson = GetParam().lesson;
    if (lesson == "fight" && !engine::FileUtils::getInstance().isFileExist(
                                 engine::FileUtils::getInstance().fullPathForFilename(kSandboxSkillSequence)))
        GTEST_SKIP() << "the sandbox's skill sequence " << kSandboxSkillSequence
                     << " comes with the skill packages of the battle's skill side";
    director()->cleanTutoStatus();
    // Set before the save below, so that this change is already part of the snapshot.
    ModelContext::hostPlayer()->tutoFinish = true;
    ticks(2);
    // Taken before the lesson starts, because some lessons put a sandbox player in the host's
    // place.
    orn::PlayerModel* real = ModelContext::hostPlayer();
    ASSERT_TRUE(game()->savePlayerInfo());
    const std::string savedBefore = saveFile();
    // Events of the boot and of the lesson just ended are already in the list. Only those after
    // this index belong to the walk.
    const std::size_t eventsBefore = stepEvents().size();
    start(lesson);
    ASSERT_NE(director()->getStepList(), nullptr);
    const int steps = static_cast<int>(director()->getStepList()->count());
    std::vector<int> stages;

    // The real result screen posts this once as it closes, in the once-only lesson.
    testing_support::NotificationRecorder closes({"PLAYER_FIGHT_WIN_WITH_NPC"});
    testing_support::LessonRun run(touches, [this](int n) { frames(n); });
    autoplay::WalkResult result = run.play(lesson);
    for (const std::string& row : run.rowsUsed) std::cout << "stand-in row " << row << "\n";
    ASSERT_TRUE(result.ended) << result.error << "; dialogs: " << ::testing::PrintToString(dialogs.texts());

    // Every step shown once, in order, with its event; the walker met them in that order (the battle
    // can pass a waiting step within one of the walker's pauses).
    const std::vector<std::string> events = stepEvents();
    // Fatal, because the loop below indexes up to this size.
    ASSERT_EQ(events.size(), eventsBefore + static_cast<std::size_t>(steps));
    // Step i logs the number base + i. With a base of 100 and 3 earlier events, step 1 is entry 3
    // and must end in 101.
    const int base = tutoLessonInfo(kindOf(lesson)).stepLogBase;
    for (int i = 1; i <= steps; ++i)
        EXPECT_EQ(events[eventsBefore + static_cast<std::size_t>(i - 1)],
                  engine::formatString("TUTORIAL_STEP_%d", base + i));
    ASSERT_FALSE(result.steps.empty());
    EXPECT_EQ(result.steps.front(), 1);
    EXPECT_EQ(result.steps.back(), steps);
    // Sorted, but not necessarily complete: the walker may miss a step that the battle passes
    // during a pause. Only the once-only lesson must have met every step.
    EXPECT_TRUE(std::is_sorted(result.steps.begin(), result.steps.end()));
    if (lesson == "once") {
        EXPECT_EQ(result.endedBy, "list");
        EXPECT_EQ(static_cast<int>(result.steps.size()), steps);
        EXPECT_EQ(director()->stage, TutoHelper::kFinishedStep);
        EXPECT_EQ(closes.count("PLAYER_FIGHT_WIN_WITH_NPC"), 1u);
        EXPECT_EQ(game()->fightResultScreen, nullptr);
    } else {
        EXPECT_EQ(result.endedBy, "dialog");
        const std::vector<testing_support::DialogRecorder::Shown> shown = dialogs.shown();
        // Fatal, because back() on an empty list is undefined. The fight branch below also relies
        // on it when it subtracts 1 from the size.
        ASSERT_FALSE(shown.empty()) << "the lesson-end dialog";
        EXPECT_EQ(shown.back().style, 4);
    }
    // These three lessons run on a sandbox player while the real one is parked. The pointers are
    // compared, so an equal copy would not pass. In the other lessons the real player stays the
    // host throughout.
    if (lesson == "pvp" || lesson == "combine" || lesson == "fight") {
        EXPECT_EQ(game()->parkedPlayer, real);
        EXPECT_EQ(saveFile(), savedBefore) << "the sandbox never reaches the save file";
    } else {
        EXPECT_EQ(ModelContext::hostPlayer(), real);
    }
    if (lesson == "fight") {
        EXPECT_EQ(director()->stage, 1500);
        // Listens before the button is pressed, since the map notification may be posted during
        // the press.
        testing_support::NotificationRecorder map({"SHOW_AREA_VIEW"});
        // Presses the dialog shown last, which is the lesson-end one. Closing it is what brings
        // the real player back and ends the fight.
        ASSERT_TRUE(dialogs.press(dialogs.shown().size() - 1, 1));
        ticks(5);
        EXPECT_EQ(ModelContext::hostPlayer(), real) << "the real player is the host again";
        EXPECT_EQ(game()->parkedPlayer, nullptr);
        EXPECT_EQ(map.count("SHOW_AREA_VIEW"), 1u);
        EXPECT_FALSE(game()->fightRunning);
    }
}

// A separate suite, so its test runs only with its own single case and not with every lesson of
// LessonWalk.
class NewPlayerWalk : public LessonWalk {};

// With no host player there is nobody to park or restore, so the same lesson ends by its list and
// opens the hero choice instead of showing the end dialog.
TEST_P(NewPlayerWalk, TheFightLessonEndsAtTheHeroChoiceWithNoHost) {
    if (!engine::FileUtils::getInstance().isFileExist(
            engine::FileUtils::getInstance().fullPathForFilename(kSandboxSkillSequence)))
        GTEST_SKIP() << "the sandbox's skill sequence " << kSandboxSkillSequence
                     << " comes with the skill packages of the battle's skill side";
    director()->cleanTutoStatus();
    // Saved while a host still exists. It is set to null only further down, and the file must then
    // stay as it is through the whole walk.
    ASSERT_TRUE(game()->savePlayerInfo());
    const std::string savedBefore = saveFile();
    // The login chooser a new player starts from, under the overlay.
    ChooseLoginView* chooser = ChooseLoginView::create(-500000);
    ASSERT_NE(chooser, nullptr);
    mainScene()->addChild(chooser, 500000);
    game()->setHostPlayer(nullptr);
    // Set up before the lesson starts, so that the notification is counted wherever in the walk it
    // is posted.
    testing_support::NotificationRecorder choice({"TUTO_ENTER_SELECT_HERO"});
    // Called on the director directly and not through start(), so the lesson begins with the host
    // already null.
    director()->showTutoFight();
    frames(2);
    // The walk must later finish on this same number, so a change in the lesson's length has to be
    // made in both places.
    ASSERT_EQ(director()->getStepList()->count(), 27u);

    // The real result screen posts this once as it closes, in the once-only lesson.
    testing_support::NotificationRecorder closes({"PLAYER_FIGHT_WIN_WITH_NPC"});
    testing_support::LessonRun run(touches, [this](int n) { frames(n); });
    autoplay::WalkResult result = run.play("fight");
    ASSERT_TRUE(result.ended) << result.error;
    EXPECT_EQ(result.endedBy, "list");
    EXPECT_EQ(result.steps.back(), 27);
    EXPECT_EQ(choice.count("TUTO_ENTER_SELECT_HERO"), 1u);
    EXPECT_EQ(game()->getHostPlayer(), nullptr);
    EXPECT_EQ(game()->parkedPlayer, nullptr);
    EXPECT_FALSE(game()->fightRunning);
    // Searched below the chooser created above, which shows that the choice opened on that chooser
    // and not elsewhere in the scene.
    EXPECT_NE(testing_support::findByType<SelectHeroView>(chooser), nullptr) << "the hero choice is open";
    EXPECT_EQ(saveFile(), savedBefore);
}

INSTANTIATE_TEST_SUITE_P(Fight, NewPlayerWalk, ::testing::Values(WalkCase{"fight", false}));

// Six lessons, each on both screen heights, give twelve cases. Each boots its own game, so no
// lesson depends on another having run.
INSTANTIATE_TEST_SUITE_P(Lessons, LessonWalk,
                         ::testing::Values(WalkCase{"reward", false}, WalkCase{"reward", true},
                                           WalkCase{"adventure", false}, WalkCase{"adventure", true},
                                           WalkCase{"pvp", false}, WalkCase{"pvp", true},
                                           WalkCase{"combine", false}, WalkCase{"combine", true},
                                           WalkCase{"once", false}, WalkCase{"once", true},
                                           WalkCase{"fight", false}, WalkCase{"fight", true}));

}  // namespace
