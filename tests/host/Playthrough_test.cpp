// The scripted road in the real host: host/scripts/playthrough.txt from a first boot, then
// host/scripts/relaunch.txt on the same data directory and key store from the first run's end time.
// Every stage is checked by its summary record, the saved player read back by the library and its
// screenshot; two runs with the same options give the same records and pixels.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Object.h"
#include "engine/platform/Image.h"
#include "tests/host/HostRun.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/TempDir.h"

namespace {

using host_test::HostRun;
using host_test::runHost;

// The clock the road is played on (as ./run playthrough plays it).
constexpr const char* kStartTime = "1700000400";
const char* const kStages[] = {"boot",   "home",   "lessons", "tutorial", "lesson-end", "world-map",
                               "chapter", "battle", "result",  "unlocked", "home-again"};

std::string script(const std::string& name) {
    return std::string(RILO_SOURCE_DIR) + "/host/scripts/" + name + ".txt";
}

// The shown screens' classes from the top.
std::vector<std::string> classesOf(const Json::Value& stage) {
    std::vector<std::string> out;
    for (const Json::Value& screen : stage["screens"]) out.push_back(screen["class"].asString());
    return out;
}

bool shows(const Json::Value& stage, const std::string& name) {
    const auto classes = classesOf(stage);
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

// Position from the top; the count of screens when absent.
std::size_t rankOf(const Json::Value& stage, const std::string& name) {
    const auto classes = classesOf(stage);
    return static_cast<std::size_t>(std::find(classes.begin(), classes.end(), name) - classes.begin());
}

std::vector<std::string> labelsOf(const Json::Value& stage, const std::string& name) {
    for (const Json::Value& screen : stage["screens"])
        if (screen["class"].asString() == name) {
            std::vector<std::string> out;
            for (const Json::Value& label : screen["labels"]) out.push_back(label.asString());
            return out;
        }
    return {};
}

bool hasLabel(const Json::Value& stage, const std::string& screen, const std::string& text) {
    const auto labels = labelsOf(stage, screen);
    return std::find(labels.begin(), labels.end(), text) != labels.end();
}

std::vector<std::string> actionsOf(const Json::Value& stage) {
    std::vector<std::string> out;
    for (const Json::Value& request : stage["requests"]) out.push_back(request["action"].asString());
    return out;
}

const Json::Value* requestOf(const Json::Value& stage, const std::string& action) {
    for (const Json::Value& request : stage["requests"])
        if (request["action"].asString() == action) return &request;
    return nullptr;
}

bool contains(const Json::Value& list, const std::string& text) {
    for (const Json::Value& entry : list)
        if (entry.asString() == text) return true;
    return false;
}

bool anySoundOf(const Json::Value& stage, const std::string& file) {
    for (const Json::Value& sound : stage["sounds"])
        if (sound.asString().find(file) != std::string::npos) return true;
    return false;
}

std::set<std::string> clipsOf(const Json::Value& stage) {
    std::set<std::string> out;
    for (const Json::Value& clip : stage["animationClips"]) out.insert(clip["clip"].asString());
    return out;
}

// The stamina the chapter costs, from the chapter screen's "STA: N" label.
int staminaLabel(const Json::Value& stage) {
    for (const std::string& label : labelsOf(stage, "ChapterViewController")) {
        int value = 0;
        if (std::sscanf(label.c_str(), "STA: %d", &value) == 1) return value;
    }
    return -1;
}

int staminaLabelCount(const Json::Value& stage) {
    int count = 0;
    for (const std::string& label : labelsOf(stage, "ChapterViewController")) count += label.rfind("STA: ", 0) == 0;
    return count;
}

// Decodes at the frame size and is not one colour.
void checkShot(const std::string& path, int width, int height) {
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr) << path;
    EXPECT_EQ(image->getWidth(), width) << path;
    EXPECT_EQ(image->getHeight(), height) << path;
    std::set<uint32_t> colours;
    uint8_t p[4];
    for (int y = 0; y < image->getHeight(); y += 8)
        for (int x = 0; x < image->getWidth(); x += 8) {
            image->pixelAt(x, y, p);
            colours.insert(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 3u) << path << ": the pictures' colours";
}

// One road on its own data directory and key store: both scripts, their summaries and shots.
struct Road {
    HostRun first, relaunch;
    Json::Value stages, relaunched;
    std::string summaryText;
};

class Playthrough : public ::testing::Test {
protected:
    void SetUp() override {
        engine::markMainThread();
    }
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    std::string playArguments(const std::string& name, const std::string& size) const {
        return "--frame-size " + size + " --data " + dir.file(name + "/data") + " --keystore " +
               dir.file(name + "/data.keys") + " --shots " + dir.file(name + "/shots") + " --start-time " +
               kStartTime + " --script " + script("playthrough") + " --summary-json " +
               dir.file(name + "/playthrough.json");
    }

    // The relaunch of a road already played, from its end time.
    void relaunch(const std::string& name, const std::string& size, Road& road) {
        Json::Value summary = testing_support::parseJson(road.summaryText);
        char start[64];
        std::snprintf(start, sizeof start, "%.6f", summary["endTime"].asDouble());
        road.relaunch = runHost("--frame-size " + size + " --data " + dir.file(name + "/data") + " --keystore " +
                                dir.file(name + "/data.keys") + " --shots " + dir.file(name + "/shots") +
                                " --start-time " + start + " --script " + script("relaunch") +
                                " --summary-json " + dir.file(name + "/relaunch.json"));
        if (road.relaunch.exitCode == 0)
            road.relaunched = testing_support::parseJson(dir.read(name + "/relaunch.json"))["stages"];
    }

    void readFirst(const std::string& name, Road& road) {
        road.summaryText = dir.read(name + "/playthrough.json");
        road.stages = testing_support::parseJson(road.summaryText)["stages"];
    }

    // Every stage of the road by record, saved player and screenshot.
    void checkRoad(const std::string& name, const Road& road, int width, int height) {
        ASSERT_EQ(road.first.exitCode, 0) << road.first.out;
        EXPECT_EQ(road.summaryText.find(dir.file("")), std::string::npos) << "no paths in the summary";
        ASSERT_EQ(road.stages.size(), std::size(kStages)) << road.summaryText;
        std::map<std::string, Json::Value> at;
        for (std::size_t i = 0; i < std::size(kStages); ++i) {
            EXPECT_EQ(road.stages[static_cast<int>(i)]["stage"].asString(), kStages[i]);
            at[kStages[i]] = road.stages[static_cast<int>(i)];
            char shot[64];
            std::snprintf(shot, sizeof shot, "%02zu-%s.png", i + 1, kStages[i]);
            EXPECT_EQ(road.stages[static_cast<int>(i)]["screenshot"].asString(), shot);
            checkShot(dir.file(name + "/shots/" + shot), width, height);
            if (i > 0) {
                char before[64];
                std::snprintf(before, sizeof before, "%02zu-%s.png", i, kStages[i - 1]);
                EXPECT_NE(dir.read(name + "/shots/" + shot), dir.read(name + "/shots/" + before))
                    << shot << " shows what " << before << " showed";
            }
        }
        for (const auto& entry : at) {
            SCOPED_TRACE(entry.first);
            EXPECT_TRUE(entry.second["dispatch"].asBool()) << "touch dispatch left off";
            EXPECT_TRUE(entry.second["login"]["credential"].isBool()) << "the credential only as present";
        }

        // boot: the chooser under the hero choice, a new account, no player yet.
        const Json::Value& boot = at["boot"];
        EXPECT_LT(rankOf(boot, "SelectHeroView"), rankOf(boot, "ChooseLoginView"));
        EXPECT_LT(rankOf(boot, "ChooseLoginView"), classesOf(boot).size());
        EXPECT_TRUE(contains(boot["analytics"], "NEW_ACCOUNT"));
        EXPECT_EQ(actionsOf(boot), std::vector<std::string>{"GameConfigAction.getConfigVersion"});
        EXPECT_NE(road.first.out.find("configuration: version 1100003,"), std::string::npos);
        EXPECT_TRUE(boot["hostPlayer"].isNull());
        EXPECT_TRUE(boot["savedPlayer"].isNull()) << "no save file before the account";

        // home: the account created with the hero, the town and head bar showing the saved player.
        const Json::Value& home = at["home"];
        const Json::Value& saved = home["savedPlayer"];
        ASSERT_TRUE(saved.isObject());
        const std::string player = saved["name"].asString();
        EXPECT_FALSE(player.empty());
        const Json::Value* created = requestOf(home, "PlayerAction.createPlayerWithHero");
        ASSERT_NE(created, nullptr) << road.summaryText;
        ASSERT_EQ((*created)["arguments"].size(), 4u);
        EXPECT_EQ((*created)["arguments"][0].asString(), player);
        EXPECT_TRUE((*created)["arguments"][1].isIntegral());
        EXPECT_TRUE(shows(home, "HomeViewController"));
        EXPECT_EQ(home["hostPlayer"].asString(), player);
        for (const std::string& text : {player, std::to_string(saved["money"].asInt()),
                                        std::to_string(saved["gold"].asInt()), std::string("1")})
            EXPECT_TRUE(hasLabel(home, "HeadViewController", text)) << text;
        const int stamina = saved["mainHeroStamina"].asInt();
        EXPECT_GT(stamina, 0);
        EXPECT_TRUE(hasLabel(home, "HeadViewController", std::to_string(stamina) + "/" + std::to_string(stamina)))
            << "full stamina";
        EXPECT_EQ(saved["mainHeroLevel"].asInt(), 1);
        EXPECT_TRUE(home["login"]["credential"].asBool());
        EXPECT_EQ(home["login"]["uuid"], saved["uuid"]);
        EXPECT_EQ(home["tutorialStage"].asInt(), 9999);

        // lessons: the list over the settings page, the fight lesson done, the adventure lesson new.
        const Json::Value& lessons = at["lessons"];
        EXPECT_LT(rankOf(lessons, "SelectTutoView"), rankOf(lessons, "GameSetViewController"));
        EXPECT_LT(rankOf(lessons, "GameSetViewController"), classesOf(lessons).size());
        const auto rows = labelsOf(lessons, "SelectTutoView");
        const auto completed = std::find(rows.begin(), rows.end(), "Completed");
        ASSERT_NE(completed, rows.end()) << road.summaryText;
        EXPECT_NE(std::find(completed, rows.end(), "New"), rows.end()) << "row 0 Completed, row 1 New";

        // tutorial: the lesson's battle under the talk box, played to stage 500 with the player parked.
        const Json::Value& tutorial = at["tutorial"];
        EXPECT_LT(rankOf(tutorial, "TutoLayer"), rankOf(tutorial, "GameLayer"));
        EXPECT_LT(rankOf(tutorial, "GameLayer"), classesOf(tutorial).size());
        EXPECT_EQ(tutorial["hostPlayer"].asString(), "PLAYER");
        EXPECT_TRUE(tutorial["parked"].asBool());
        EXPECT_EQ(tutorial["tutorialStage"].asInt(), 500);
        for (int step = 1; step <= 21; ++step)
            EXPECT_TRUE(contains(tutorial["analytics"], "TUTORIAL_STEP_" + std::to_string(step))) << step;
        for (const std::string& action : actionsOf(tutorial)) EXPECT_NE(action.rfind("FightAction", 0), 0u) << action;
        EXPECT_EQ(tutorial["savedPlayer"], lessons["savedPlayer"]) << "the sandbox never reaches the save file";

        // lesson-end: the battle gone, the continue dialog, the player still parked and saved unchanged.
        const Json::Value& end = at["lesson-end"];
        EXPECT_FALSE(shows(end, "GameLayer"));
        EXPECT_EQ(rankOf(end, "CommonInfoDialog"), 1u) << "the dialog on top";
        EXPECT_TRUE(hasLabel(end, "CommonInfoDialog", "OK"));
        EXPECT_TRUE(end["parked"].asBool());
        EXPECT_EQ(end["savedPlayer"], lessons["savedPlayer"]);
        EXPECT_TRUE(end["requests"].empty());

        // world-map: the real player back, the map with the head bar hidden.
        const Json::Value& map = at["world-map"];
        EXPECT_EQ(map["hostPlayer"].asString(), player);
        EXPECT_FALSE(map["parked"].asBool());
        EXPECT_EQ(map["tutorialStage"].asInt(), 9999);
        EXPECT_TRUE(shows(map, "AreaViewController"));
        EXPECT_FALSE(shows(map, "HeadViewController"));
        EXPECT_FALSE(shows(map, "TutoLayer"));

        // chapter: the first area's chapters, the first one playable with its stamina.
        const Json::Value& chapter = at["chapter"];
        EXPECT_TRUE(shows(chapter, "ChapterViewController"));
        const int needSta = staminaLabel(chapter);
        EXPECT_GT(needSta, 0);
        EXPECT_EQ(staminaLabelCount(chapter), 1) << "only the first chapter is open";

        // battle: the fight started for the area and chapter, its stamina paid.
        const Json::Value& battle = at["battle"];
        EXPECT_EQ(actionsOf(battle), std::vector<std::string>{"FightAction.fightStart"});
        const Json::Value* start = requestOf(battle, "FightAction.fightStart");
        ASSERT_NE(start, nullptr);
        ASSERT_EQ((*start)["arguments"].size(), 2u);
        EXPECT_EQ((*start)["arguments"][0].asInt(), 1) << "the area tapped";
        const std::string chapterId = std::to_string((*start)["arguments"][1].asInt());
        EXPECT_TRUE(shows(battle, "GameLayer"));
        EXPECT_EQ(battle["savedPlayer"]["mainHeroStamina"].asInt(), stamina - needSta);

        // result: the completion of a win, the banner, stars and gains, drops, the saved clear.
        const Json::Value& result = at["result"];
        const Json::Value* done = requestOf(result, "FightAction.fightCompleted");
        ASSERT_NE(done, nullptr) << road.summaryText;
        ASSERT_EQ((*done)["arguments"].size(), 6u);
        EXPECT_EQ((*done)["arguments"][1].asInt(), 1) << "won";
        EXPECT_EQ(rankOf(result, "FightResultViewController"), 3u) << "over the scene, under the root layers";
        const std::set<std::string> clips = clipsOf(result);
        for (const char* clip : {"result", "star", "result.desc"}) EXPECT_TRUE(clips.count(clip)) << clip;
        const int gold = result["savedPlayer"]["gold"].asInt();
        const int gainGold = gold - saved["gold"].asInt();
        EXPECT_GT(gainGold, 0);
        EXPECT_TRUE(hasLabel(result, "FightResultViewController", "+" + std::to_string(gainGold)));
        int drops = 0, equipment = 0;
        for (const char* item : {"item.1", "item.2", "item.3"}) drops += static_cast<int>(clips.count(item));
        for (const std::string& label : labelsOf(result, "FightResultViewController"))
            equipment += label.rfind("equipmentConfig:name:", 0) == 0;
        EXPECT_GE(drops, 1);
        EXPECT_EQ(drops, std::min(equipment, 3)) << "one drop clip per equipment caption";
        EXPECT_TRUE(anySoundOf(result, "win.mp3"));
        EXPECT_TRUE(result["savedPlayer"]["battleStars"].isMember(chapterId)) << road.summaryText;
        EXPECT_NE(result["savedPlayer"]["fMiss"].asString().find(chapterId), std::string::npos);

        // unlocked: the result closed, the second chapter open, touches on and no hold.
        const Json::Value& unlocked = at["unlocked"];
        EXPECT_FALSE(shows(unlocked, "FightResultViewController"));
        EXPECT_TRUE(shows(unlocked, "ChapterViewController"));
        EXPECT_EQ(staminaLabelCount(unlocked), 2) << "the next chapter's stamina label";
        EXPECT_TRUE(anySoundOf(unlocked, "close.wav"));
        EXPECT_EQ(unlocked["holds"].asInt(), 0);
        EXPECT_TRUE(unlocked["animationClips"].empty()) << "the result's clips are gone";

        // home-again: the town with nothing stacked and the saved gold.
        const Json::Value& again = at["home-again"];
        EXPECT_TRUE(shows(again, "HomeViewController"));
        for (const char* gone : {"AreaViewController", "ChapterViewController", "GameSetViewController"})
            EXPECT_FALSE(shows(again, gone)) << gone;
        EXPECT_TRUE(hasLabel(again, "HeadViewController", std::to_string(gold)));
        EXPECT_EQ(again["savedPlayer"]["gold"].asInt(), gold);

        // relaunch: the stored login signs in; no hero choice, the town with that gold.
        ASSERT_EQ(road.relaunch.exitCode, 0) << road.relaunch.out;
        ASSERT_EQ(road.relaunched.size(), 1u);
        const Json::Value& back = road.relaunched[0];
        EXPECT_EQ(back["stage"].asString(), "relaunch");
        const Json::Value* login = requestOf(back, "PlayerAction.autoLogin");
        ASSERT_NE(login, nullptr) << back;
        for (const Json::Value& argument : (*login)["arguments"])
            if (argument.isString()) {
                EXPECT_EQ(argument.asString(), "***") << "credential masked";
            }
        EXPECT_FALSE(shows(back, "SelectHeroView"));
        EXPECT_FALSE(contains(back["analytics"], "NEW_ACCOUNT"));
        EXPECT_TRUE(shows(back, "HomeViewController"));
        EXPECT_EQ(back["hostPlayer"].asString(), player);
        EXPECT_TRUE(hasLabel(back, "HeadViewController", std::to_string(gold)));
        EXPECT_EQ(back["savedPlayer"]["gold"].asInt(), gold);
        EXPECT_GE(back["wallTime"].asDouble(), testing_support::parseJson(road.summaryText)["endTime"].asDouble());
        checkShot(dir.file(name + "/shots/01-relaunch.png"), width, height);
    }

    testing_support::TempDir dir;
};

TEST_F(Playthrough, EveryStageAt640x960AndTwoRunsGiveTheSameRecordsAndPixels) {
    Road road, twin;
    // The twin plays beside it: the same options on its own directories.
    std::thread beside([&] { twin.first = runHost(playArguments("twin", "640x960")); });
    road.first = runHost(playArguments("road", "640x960"));
    beside.join();
    ASSERT_EQ(road.first.exitCode, 0) << road.first.out;
    ASSERT_EQ(twin.first.exitCode, 0) << twin.first.out;
    readFirst("road", road);
    readFirst("twin", twin);
    relaunch("road", "640x960", road);
    checkRoad("road", road, 640, 960);

    EXPECT_EQ(twin.summaryText, road.summaryText);
    for (std::size_t i = 0; i < std::size(kStages); ++i) {
        char shot[64];
        std::snprintf(shot, sizeof shot, "shots/%02zu-%s.png", i + 1, kStages[i]);
        EXPECT_EQ(dir.read(std::string("twin/") + shot), dir.read(std::string("road/") + shot)) << shot;
    }
}

TEST_F(Playthrough, EveryStageAt720x1280) {
    Road road;
    road.first = runHost(playArguments("tall", "720x1280"));
    ASSERT_EQ(road.first.exitCode, 0) << road.first.out;
    readFirst("tall", road);
    relaunch("tall", "720x1280", road);
    checkRoad("tall", road, 720, 1280);
}

}  // namespace
