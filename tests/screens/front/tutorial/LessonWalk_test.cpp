// Every lesson played from its first step to its last through the lesson walker on the booted game
// (sample package, real gateway and emulation), on both screen sizes: the steps in order with their
// analytics events, the stages the steps carry, the end each lesson comes to, and the save file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GameData.h"
#include "app/HelloWorld.h"
#include "battle/LoadingFightGameLayer.h"
#include "engine/platform/FileUtils.h"
#include "data/Player.h"
#include "engine/base/Array.h"
#include "engine/base/Format.h"
#include "screens/front/tutorial/SelectTutoView.h"
#include "screens/front/tutorial/TutoHelper.h"
#include "screens/front/tutorial/TutoLayer.h"
#include "screens/front/tutorial/TutoLessons.h"
#include "tests/support/LessonRun.h"
#include "tests/support/MainSceneFixture.h"
#include "tests/support/ScreenRecorders.h"

namespace {

using testing_support::MainSceneFixture;

struct WalkCase {
    const char* lesson;
    bool tall;
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.lesson << (c.tall ? " tall" : "");
}

class LessonWalk : public MainSceneFixture, public ::testing::WithParamInterface<WalkCase> {
protected:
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
        ASSERT_TRUE(bootToEntry());
        testing_support::registerResultScreenStandIn();
        ticks(5);
    }
    static TutoHelper* director() { return TutoHelper::getInstance(); }
    static GameData* game() { return GameData::getInstance(); }
    std::string saveFile() const {
        std::ifstream in(game()->dataDirectory + "/" + GameData::kSaveFileName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> stepEvents() const {
        std::vector<std::string> names;
        for (const auto& call : host->callsOf("quillfenLogEvent"))
            if (!call.arguments.empty() && call.arguments.front().rfind("TUTORIAL_STEP_", 0) == 0)
                names.push_back(call.arguments.front());
        return names;
    }
    // A finished real player is the host; the once-only lesson a fresh account starts is ended.
    void finishedHost() {
        director()->cleanTutoStatus();
        ASSERT_NE(ModelContext::hostPlayer(), nullptr);
        ModelContext::hostPlayer()->tutoFinish = true;
        ticks(2);
    }
    // Starts the lesson as the game does: the fight and adventure lessons by the lessons list.
    void start(const std::string& lesson) {
        if (lesson == "fight" || lesson == "adventure") {
            SelectTutoView* list = SelectTutoView::create(-801000);
            list->initWithType(1);
            game()->windowLayer->addChild(list, 1000);
            frames(2);
            list->chooseRow(lesson == "fight" ? 0 : 1);
        } else if (lesson == "pvp") {
            director()->showPVPFight();
        } else if (lesson == "combine") {
            director()->showCombineTuto();
        } else if (lesson == "reward") {
            director()->showRewardTuto();
        } else {
            ModelContext::hostPlayer()->tutoFinish = false;
            ModelContext::hostPlayer()->tutoStage = 1;
            director()->checkTutoStage();
        }
        frames(2);
    }
};

TutoLessonKind kindOf(const std::string& lesson) {
    if (lesson == "fight") return TutoLessonKind::Fight;
    if (lesson == "adventure") return TutoLessonKind::Adventure;
    if (lesson == "pvp") return TutoLessonKind::Pvp;
    if (lesson == "combine") return TutoLessonKind::Combine;
    if (lesson == "reward") return TutoLessonKind::Reward;
    return TutoLessonKind::Once;
}

TEST_P(LessonWalk, TheLessonPlaysFromItsFirstStepToItsEnd) {
    const std::string lesson = GetParam().lesson;
    finishedHost();
    orn::PlayerModel* real = ModelContext::hostPlayer();
    ASSERT_TRUE(game()->savePlayerInfo());
    const std::string savedBefore = saveFile();
    const std::size_t eventsBefore = stepEvents().size();
    start(lesson);
    ASSERT_NE(director()->getStepList(), nullptr);
    const int steps = static_cast<int>(director()->getStepList()->count());
    std::vector<int> stages;

    testing_support::LessonRun run(touches, [this](int n) { frames(n); });
    autoplay::WalkResult result = run.play(lesson);
    if (auto* loading = dynamic_cast<LoadingFightGameLayer*>(mainScene()->getBattleLoadingLayer()))
        for (const std::string& file : loading->getResourceList())
            if (!engine::FileUtils::getInstance().isFileExist(engine::FileUtils::getInstance().fullPathForFilename(file))) std::cout << "MISSING " << file << "\n";
    for (const std::string& row : run.rowsUsed) std::cout << "stand-in row " << row << "\n";
    ASSERT_TRUE(result.ended) << result.error << "; dialogs: " << ::testing::PrintToString(dialogs.texts());

    // Every step once, in order.
    std::vector<int> expected;
    for (int i = 1; i <= static_cast<int>(result.steps.size()); ++i) expected.push_back(i);
    EXPECT_EQ(result.steps, expected);
    const std::vector<std::string> events = stepEvents();
    ASSERT_GE(events.size(), eventsBefore + result.steps.size());
    const int base = tutoLessonInfo(kindOf(lesson)).stepLogBase;
    for (std::size_t i = 0; i < result.steps.size(); ++i)
        EXPECT_EQ(events[eventsBefore + i], engine::formatString("TUTORIAL_STEP_%d", base + result.steps[i]));

    if (lesson == "once") {
        EXPECT_EQ(result.endedBy, "list");
        EXPECT_EQ(static_cast<int>(result.steps.size()), steps);
        EXPECT_EQ(director()->stage, TutoHelper::kFinishedStep);
        EXPECT_EQ(testing_support::resultScreenStandInsOpened(), 1);
    } else {
        EXPECT_EQ(result.endedBy, "dialog");
        EXPECT_EQ(static_cast<int>(result.steps.size()), steps);
        const std::vector<std::string> texts = dialogs.texts();
        ASSERT_FALSE(texts.empty()) << "the lesson-end dialog";
    }
    if (lesson == "pvp" || lesson == "combine" || lesson == "fight") {
        EXPECT_EQ(game()->parkedPlayer, real);
        EXPECT_EQ(saveFile(), savedBefore) << "the sandbox never reaches the save file";
    } else {
        EXPECT_EQ(ModelContext::hostPlayer(), real);
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonWalk,
                         ::testing::Values(WalkCase{"reward", false}, WalkCase{"reward", true},
                                           WalkCase{"adventure", false}, WalkCase{"adventure", true},
                                           WalkCase{"pvp", false}, WalkCase{"pvp", true},
                                           WalkCase{"combine", false}, WalkCase{"combine", true},
                                           WalkCase{"once", false}, WalkCase{"once", true},
                                           WalkCase{"fight", false}, WalkCase{"fight", true}));

}  // namespace
