// The host's script steps run as a program: steps in order with their bounds, a native notification
// from the host's thread, timed lines among steps, a missed step, and the stages' screenshots and
// summary on a fixed clock.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/platform/Image.h"
#include "tests/host/HostRun.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/TempDir.h"

namespace {

using host_test::HostRun;
using host_test::runHost;

// A set drops the order and repeats of the screens, because the callers only ask whether a class
// was shown; a stage without screens gives an empty set.
std::set<std::string> classesOf(const Json::Value& stage) {
    std::set<std::string> out;
    for (const Json::Value& screen : stage["screens"]) out.insert(screen["class"].asString());
    return out;
}

std::vector<std::string> actionsOf(const Json::Value& stage) {
    std::vector<std::string> out;
    for (const Json::Value& request : stage["requests"]) out.push_back(request["action"].asString());
    return out;
}

// More than one colour among a grid of probes.
bool varied(const engine::Image* image) {
    // The pixel at (0, 0) is the reference and alpha is left out. On a 640 x 960 screenshot the
    // step of 16 makes 40 x 60 = 2400 probes, so a blank frame returns false, and so does one
    // whose only differences lie between the probes.
    uint8_t first[4], p[4];
    image->pixelAt(0, 0, first);
    for (int y = 0; y < image->getHeight(); y += 16)
        for (int x = 0; x < image->getWidth(); x += 16) {
            image->pixelAt(x, y, p);
            if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2]) return true;
        }
    return false;
}

// Runs scripts through the real host and keeps the tests' image decoding in order: the thread is
// marked as the main one before a test decodes a picture, and the pool is drained after it, so an
// image pointer must not outlive its test.
class HostSteps : public ::testing::Test {
protected:
    void SetUp() override { engine::markMainThread(); }
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    // The script in its own file, run on a fresh data directory.
    HostRun runScript(const std::string& name, const std::string& script, const std::string& more = "") {
        // The name keys both the script file and the data directory. Two runs in one test need two
        // names, such as road and road2, or the second would find the account that the first one
        // made.
        dir.write(name + ".txt", script);
        return runHost("--data " + dir.file(name + "-data") + " --script " + dir.file(name + ".txt") + " " +
                       more);
    }

    testing_support::TempDir dir;
};

// From the hero choice to the chapter screen by steps alone: each waits for its screen, taps items,
// tabs and areas where they are drawn now, and the stages are recorded.
const char* const kRoad = R"(# boot
await SelectHeroView
tap-item SelectHeroView 1   # Confirm
await HomeViewController
tab 5
await GameSetViewController
stage settings
notify SHOW_AREA_VIEW
await AreaViewController 120
wait 0.5
tap-area 1
await ChapterViewController
wait 0.5
stage chapters
)";

TEST_F(HostSteps, StepsReachTheChaptersAndEachStageIsRecordedTheSameOnEveryRun) {
    // The records hold wall times, so the start time has to be fixed for the second run's summary
    // to equal the first.
    const std::string fixed = " --start-time 1700000000 --shots " + dir.file("shots") + " --summary-json ";
    HostRun run = runScript("road", kRoad, fixed + dir.file("summary.json"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("stage: settings at frame "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("script: tap-area 1 at frame "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stage: chapters at frame "), std::string::npos) << run.out;

    const std::string text = dir.read("summary.json");
    EXPECT_EQ(text.find(dir.file("")), std::string::npos) << "no paths in the summary";
    Json::Value summary = testing_support::parseJson(text);
    ASSERT_EQ(summary["stages"].size(), 2u) << text;
    const Json::Value& settings = summary["stages"][0];
    const Json::Value& chapters = summary["stages"][1];
    EXPECT_EQ(settings["stage"].asString(), "settings");
    EXPECT_EQ(chapters["stage"].asString(), "chapters");
    EXPECT_LT(settings["frame"].asInt64(), chapters["frame"].asInt64());
    EXPECT_GE(settings["wallTime"].asDouble(), 1700000000.0);
    // The last stage is the script's last step, so the run may end at that very moment. Taking
    // 1e-6 off lets equal times pass a strict comparison.
    EXPECT_GT(summary["endTime"].asDouble(), chapters["wallTime"].asDouble() - 1e-6);
    // What was shown, asked for and saved by each stage.
    EXPECT_TRUE(classesOf(settings).count("GameSetViewController")) << text;
    EXPECT_TRUE(classesOf(chapters).count("ChapterViewController")) << text;
    EXPECT_FALSE(classesOf(chapters).count("GameSetViewController")) << "the map replaced the settings page";
    const auto first = actionsOf(settings);
    EXPECT_NE(std::find(first.begin(), first.end(), "PlayerAction.createPlayerWithHero"), first.end())
        << text;
    EXPECT_TRUE(actionsOf(chapters).empty()) << "requests since the last stage only";
    const Json::Value& events = settings["analytics"];
    EXPECT_NE(std::find(events.begin(), events.end(), Json::Value("NEW_ACCOUNT")), events.end()) << text;
    const Json::Value& saved = settings["savedPlayer"];
    // Asserted before the fields are read: jsoncpp raises an error when a value that is neither an
    // object nor null is looked up by name.
    ASSERT_TRUE(saved.isObject()) << text;
    EXPECT_FALSE(saved["name"].asString().empty());
    EXPECT_EQ(saved["name"], settings["hostPlayer"]);
    EXPECT_EQ(saved["mainHeroLevel"].asInt(), 1);
    EXPECT_FALSE(settings["parked"].asBool());
    EXPECT_TRUE(settings["dispatch"].asBool());
    EXPECT_TRUE(settings["login"]["credential"].isBool()) << "the credential only as present";
    EXPECT_TRUE(settings["login"]["credential"].asBool());
    EXPECT_EQ(chapters["tutorialStage"].asInt(), 9999);

    for (const char* shot : {"01-settings.png", "02-chapters.png"}) {
        engine::Image* image = engine::Image::createWithImageFile(dir.file("shots/") + shot);
        ASSERT_NE(image, nullptr) << shot;
        EXPECT_EQ(image->getWidth(), 640) << shot;
        EXPECT_EQ(image->getHeight(), 960) << shot;
        EXPECT_TRUE(varied(image)) << shot;
    }

    // The same options again: the same records and pixels.
    HostRun again = runScript("road2", kRoad,
                              " --start-time 1700000000 --shots " + dir.file("shots2") + " --summary-json " +
                                  dir.file("summary2.json"));
    ASSERT_EQ(again.exitCode, 0) << again.out;
    // Whole texts are compared, so a changed order of fields or one differing digit fails as well.
    // The loop after it does the same with the bytes of the PNG files, without decoding them.
    EXPECT_EQ(dir.read("summary2.json"), text);
    for (const char* shot : {"01-settings.png", "02-chapters.png"})
        EXPECT_EQ(dir.read(std::string("shots2/") + shot), dir.read(std::string("shots/") + shot)) << shot;
}

TEST_F(HostSteps, ANotificationFromTheHostThreadAndTimedLinesAmongSteps) {
    // The timed Confirm first; a timed line after steps waits for both its time and the step before.
    HostRun run = runScript("notify",
                            "1.5 tap 230 50\n"
                            "await HomeViewController\n"
                            "notify SHOW_AREA_VIEW\n"
                            "await AreaViewController 120\n"
                            "4 tap 190 30   # the bag tab\n"
                            "await MyItemViewController 5\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const size_t notify = run.out.find("script: notify SHOW_AREA_VIEW at frame ");
    const size_t map = run.out.find("script: await AreaViewController 120 at frame ");
    // Both positions must be found before they are compared, as npos is the largest size_t and a
    // missing map line would pass for a late one.
    ASSERT_NE(notify, std::string::npos) << run.out;
    ASSERT_NE(map, std::string::npos) << run.out;
    EXPECT_LT(notify, map);
    // The clock runs at 60 frames a second: 1.5 x 60 = 90 and 4 x 60 = 240. The tap on exactly
    // frame 240 shows that the map had opened by then, so the time was what held the line back.
    EXPECT_NE(run.out.find("script: 1.5 tap 230 50 at frame 90\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("script: 4 tap 190 30 at frame 240\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entered game: yes, tab 3\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("missed:"), std::string::npos) << run.out;
}

TEST_F(HostSteps, AMissedStepEndsTheRunWithStatusThreeNamingItsLineAndTheScreens) {
    HostRun run = runScript("miss", "# never there\nawait NoSuchScreen 30\nstage never\n",
                            "--shots " + dir.file("shots"));
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find("missed: line 2: \"await NoSuchScreen 30\" not done within 30 frames"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("screens shown: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("InitViewController (priority -100000, z 100000)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nframes: 30\n"), std::string::npos) << "stopped at its bound\n" << run.out;
    // A missed step stops the script, so the stage after it leaves no line.
    EXPECT_EQ(run.out.find("stage: never"), std::string::npos) << run.out;
}

TEST_F(HostSteps, ALessonStepWithoutItsStageIsMissedWithTheReason) {
    // No lesson runs in the town: its steps run out at once, before the stage asked for.
    HostRun run = runScript("nolesson",
                            "1.5 tap 230 50\n"
                            "await HomeViewController\n"
                            "lesson 500\n"
                            "stage never\n",
                            "--shots " + dir.file("shots"));
    EXPECT_EQ(run.exitCode, 3) << run.out;
    // The status is the same as for a step whose bound ran out, but the text says failed and gives
    // a reason: with no lesson left to play, stage 500 can no longer be reached, so nothing is
    // gained by waiting.
    EXPECT_NE(run.out.find("missed: line 3: \"lesson 500\" failed: the lesson ended (list) at stage 9999 before "
                           "stage 500"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("HomeViewController (priority -100000, z 100000)"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("stage: never"), std::string::npos) << run.out;

    // Without a stage the same walk simply ends, and the script goes on.
    HostRun plain = runScript("plainlesson",
                              "1.5 tap 230 50\n"
                              "await HomeViewController\n"
                              "lesson\n"
                              "stage after\n",
                              "--shots " + dir.file("shots2"));
    EXPECT_EQ(plain.exitCode, 0) << plain.out;
    EXPECT_NE(plain.out.find("stage: after at frame "), std::string::npos) << plain.out;
}

TEST_F(HostSteps, BadStepsAndOptionsAreRefused) {
    // Each row pairs a script with a part of the message it must cause. A line that opens with a
    // number is read as a timed event, so await and battle are unknown there although they are
    // valid steps, while fly is refused as a step.
    const struct {
        const char* script;
        const char* message;
    } scripts[] = {
        {"await\n", "line 1: await needs a class name"},
        {"await A 0\n", "line 1: await's bound must be frames from 1"},
        {"# a\nwait -1\n", "line 2: wait needs seconds"},
        {"tab x\n", "line 1: tab needs a tab number"},
        {"tap-cell GameSetViewController\n", "line 1: tap-cell needs a class name and a number"},
        {"tap-item SelectHeroView 1 2\n", "line 1: unexpected 2"},
        {"notify\n", "line 1: notify needs a name"},
        {"stage ../up\n", "line 1: a stage name takes letters, digits, - and _"},
        {"fly 3\n", "line 1: unknown step fly"},
        {"2 await Home\n", "line 1: unknown event await"},
        {"lesson 0\n", "line 1: lesson's stage must be a number from 1"},
        {"lesson five\n", "line 1: lesson's stage must be a number from 1"},
        {"battle 3\n", "line 1: unexpected 3"},
        {"1 battle\n", "line 1: unknown event battle"},
    };
    int n = 0;
    // A new name for each row keeps the scripts and data directories apart, and five frames keep
    // the run short if a bad script should be accepted.
    for (const auto& c : scripts) {
        HostRun run = runScript("bad" + std::to_string(n++), c.script, "--frames 5");
        EXPECT_EQ(run.exitCode, 2) << c.script << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.script << run.out;
    }
    // The escaped quotes are for the shell in runHost, which turns them into an empty argument;
    // without them the option would have no value at all.
    for (const char* bad : {"--start-time x", "--start-time -5", "--shots \"\"", "--summary-json \"\""}) {
        HostRun run = runHost(bad);
        EXPECT_EQ(run.exitCode, 2) << bad << "\n" << run.out;
        EXPECT_NE(run.out.find("usage: rilo-host"), std::string::npos) << bad;
    }
}

}  // namespace
