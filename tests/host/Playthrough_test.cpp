// The scripted road in the real host: host/scripts/playthrough.txt from a first boot, then
// host/scripts/relaunch.txt on the same data directory and key store from the first run's end time.
// Every stage is checked by its summary record, the saved player read back by the library and its
// screenshot; two runs with the same options give the same records and pixels.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Object.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "tests/host/HostRun.h"
#include "tests/host/PictureProbe.h"
#include "tests/support/JsonConfig.h"
#include "tests/support/TempDir.h"
#include "util/I18nManager.h"

namespace {

using host_test::HostRun;
using host_test::runHost;

// The clock the road is played on (as ./run playthrough plays it).
constexpr const char* kStartTime = "1700000400";
// The order is the order of the records: checkRoad compares them by index and builds each
// screenshot's name from that index plus one, so "home" at index 1 is 02-home.png. A stage added
// here also needs an entry in kProbes.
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
    // As an absent class ranks last, rankOf(a) < rankOf(b) also holds when only b is missing.
    // Callers therefore add rankOf(b) < classesOf(stage).size() to require both.
    const auto classes = classesOf(stage);
    return static_cast<std::size_t>(std::find(classes.begin(), classes.end(), name) - classes.begin());
}

// Reads the topmost screen of that class only. An absent screen and a screen without labels both
// give an empty list.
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

// Gives the first request with that action, or null. The pointer leads into the stage's own
// record, so it holds only as long as that record is neither changed nor destroyed.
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

// Looks for the text anywhere in the entry, unlike contains, which wants the whole entry to be
// equal; a folder before the file name does not matter.
bool anySoundOf(const Json::Value& stage, const std::string& file) {
    for (const Json::Value& sound : stage["sounds"])
        if (sound.asString().find(file) != std::string::npos) return true;
    return false;
}

// A set, so a clip that is listed twice counts once. The drop check in checkRoad counts clip
// names, not how often they play.
std::set<std::string> clipsOf(const Json::Value& stage) {
    std::set<std::string> out;
    for (const Json::Value& clip : stage["animationClips"]) out.insert(clip["clip"].asString());
    return out;
}

// The stamina the chapter costs, from the chapter screen's "STA: N" label.
int staminaLabel(const Json::Value& stage) {
    for (const std::string& label : labelsOf(stage, "ChapterViewController")) {
        int value = 0;
        // The scan returns 1 only when the prefix matched and a number followed it. Without such a
        // label the result is -1, which the caller's check for a positive cost also rejects.
        if (std::sscanf(label.c_str(), "STA: %d", &value) == 1) return value;
    }
    return -1;
}

int staminaLabelCount(const Json::Value& stage) {
    int count = 0;
    // rfind with position 0 tests the start of the label only, and its true or false adds 1 or 0.
    for (const std::string& label : labelsOf(stage, "ChapterViewController")) count += label.rfind("STA: ", 0) == 0;
    return count;
}

const Json::Value* screenOf(const Json::Value& stage, const std::string& name) {
    for (const Json::Value& screen : stage["screens"])
        if (screen["class"].asString() == name) return &screen;
    return nullptr;
}

const Json::Value* clipOf(const Json::Value& stage, const std::string& name) {
    for (const Json::Value& clip : stage["animationClips"])
        if (clip["clip"].asString() == name) return &clip;
    return nullptr;
}

std::vector<int> intsOf(const Json::Value& list) {
    std::vector<int> out;
    for (const Json::Value& value : list) out.push_back(value.asInt());
    return out;
}

// The chapter screen's icon clips of one chapter (by its index in the area).
std::vector<Json::Value> iconsOf(const Json::Value& stage, int chapter) {
    // The icons are copied, so the result does not depend on the record. It is empty both when the
    // screen is absent and when the chapter has no icon; callers check the size before they index.
    std::vector<Json::Value> out;
    if (const Json::Value* screen = screenOf(stage, "ChapterViewController"))
        for (const Json::Value& icon : (*screen)["icons"])
            if (icon["chapter"].asInt() == chapter) out.push_back(icon);
    return out;
}

// A picture that must show in a stage's screenshot: the screen it belongs to and its file (on the
// tall screen the file named for it, where one is).
struct Probe {
    // A null tallFile means the same file is used at both frame sizes.
    const char* stage;
    const char* screen;
    const char* file;
    const char* tallFile = nullptr;
};
// Stage names must match the records exactly. checkPictures fails a stage that has no entry here,
// so each stage, the relaunch included, needs at least one.
const Probe kProbes[] = {
    {"boot", "SelectHeroView", "ui/loading/load_background.jpg"},
    {"boot", "SelectHeroView", "ui/loading/heroSelectSure.png"},
    {"home", "HeadViewController", "ui/head/head_bg.jpg"},
    {"home", "HomeViewController", "var/home/town.jpg", "var/home/town-568h.jpg"},
    {"lessons", "HeadViewController", "ui/head/head_bg.jpg"},
    {"lessons", "SelectTutoView", "ui/common/x.png"},
    {"lessons", "BottomView", "ui/segment/seg.jpg"},
    // The lesson's board is dimmed under the talk box.
    {"tutorial", "TutoLayer", "ui/tutorial/tutoTalkBg.jpg"},
    {"lesson-end", "CommonInfoDialog", "ui/dialog/dialog_common.jpg"},
    {"world-map", "BottomView", "ui/segment/seg.jpg"},
    {"chapter", "ChapterViewController", "var/area/1.jpg"},
    {"chapter", "BottomView", "ui/segment/seg.jpg"},
    {"battle", "GameLayer", "game/game.png"},
    {"result", "FightResultViewController", "ui/fight/fight_background_0.jpg"},
    {"unlocked", "ChapterViewController", "var/area/1.jpg"},
    {"unlocked", "ChapterViewController", "ui/others/staminaBg.png"},
    {"home-again", "HeadViewController", "ui/head/head_bg.jpg"},
    {"home-again", "HomeViewController", "var/home/town.jpg", "var/home/town-568h.jpg"},
    {"relaunch", "HeadViewController", "ui/head/head_bg.jpg"},
    {"relaunch", "HomeViewController", "var/home/town.jpg", "var/home/town-568h.jpg"},
};

// Every picture of the stage's probes shows its own file's colours at two thirds of its probe points
// at least (labels, clips and particles drawn over it hide a few; a dimmed or covered picture, or a
// wrong part of its file, matches at next to none).
void checkPictures(const Json::Value& stage, const std::string& shotPath, bool tall) {
    engine::Image* shot = engine::Image::createWithImageFile(shotPath);
    // A failed ASSERT leaves this function only; checkRoad carries on with its other checks.
    ASSERT_NE(shot, nullptr) << shotPath;
    const Json::Value& pictures = stage["pictures"];
    int probed = 0;
    for (const Probe& probe : kProbes) {
        if (stage["stage"].asString() != probe.stage) continue;
        ++probed;
        const std::string name = tall && probe.tallFile ? probe.tallFile : probe.file;
        SCOPED_TRACE(std::string(probe.stage) + ": " + probe.screen + " " + name);
        engine::Image* file = engine::Image::createWithImageFile(std::string(RILO_TEST_PACKAGE_DIR) + "/" + name);
        ASSERT_NE(file, nullptr) << "the package's file";
        // One file may be drawn in several pieces on the same screen, as a sheet such as game.png
        // allows, so the counts of its pieces are added up before they are judged.
        host_test::ProbeCount total;
        int shown = 0;
        for (Json::ArrayIndex i = 0; i < pictures.size(); ++i) {
            const Json::Value& picture = pictures[i];
            if (picture["file"].asString() != name || picture["screen"].asString() != probe.screen) continue;
            ++shown;
            Json::Value later(Json::arrayValue);
            // Pictures are listed in drawing order, so each entry after this one may cover it,
            // whichever screen it belongs to. Entries before it lie underneath and do not matter.
            for (Json::ArrayIndex j = i + 1; j < pictures.size(); ++j) later.append(pictures[j]);
            const host_test::ProbeCount count = host_test::probePicture(*shot, *file, picture, later);
            total.tried += count.tried;
            total.matched += count.matched;
            if (total.firstMiss.empty()) total.firstMiss = count.firstMiss;
        }
        EXPECT_GT(shown, 0) << "not among the stage's pictures";
        // Needed beside the ratio below, which zero points tried and zero matched would satisfy.
        EXPECT_GE(total.tried, 5) << "too few points to probe";
        // Two thirds in whole numbers: of 36 points tried, 24 matches pass (72 >= 72) and 23 fail
        // (69 < 72).
        EXPECT_GE(total.matched * 3, total.tried * 2)
            << total.matched << " of " << total.tried << " points match; first miss " << total.firstMiss;
    }
    EXPECT_GT(probed, 0) << "no probe for stage " << stage["stage"].asString();
}

// Decodes at the frame size and is not one colour.
void checkShot(const std::string& path, int width, int height) {
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr) << path;
    EXPECT_EQ(image->getWidth(), width) << path;
    EXPECT_EQ(image->getHeight(), height) << path;
    // Every eighth pixel in both directions is enough to tell a drawn frame from a blank one: a
    // 640 x 960 shot gives 80 x 120 samples. Red, green and blue are packed into one number and
    // alpha is left out.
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
// The sample's equipment names, from the package's strings file: the captions a drop shows.
std::set<std::string> sampleEquipmentNames() {
    std::set<std::string> names;
    std::ifstream in(std::string(RILO_TEST_PACKAGE_DIR) + "/var/i18/Localizable.strings");
    const std::string key = "\"equipmentConfig:name:";
    for (std::string line; std::getline(in, line);) {
        // For the line "equipmentConfig:name:7"="Axe"; the separator starts at 23 and the closing
        // quote is at 29, so the caption begins at 26 and is 29 - 23 - 3 = 3 characters long. An
        // empty caption has its closing quote at value + 3 and is skipped.
        const std::size_t value = line.find("\"=\"");
        const std::size_t end = line.rfind("\";");
        if (line.rfind(key, 0) == 0 && value != std::string::npos && end > value + 3)
            names.insert(line.substr(value + 3, end - value - 3));
    }
    return names;
}

// Filled in steps: runHost gives first, readFirst fills summaryText and stages from the file that
// run wrote, and relaunch uses summaryText to start the second run. The text is kept beside the
// parsed stages because two runs are compared by it. relaunched stays null when the second run
// fails.
struct Road {
    HostRun first, relaunch;
    Json::Value stages, relaunched;
    std::string summaryText;
};

// Each test plays a road in a separate host process, reads its summary back, relaunches on the
// same directories and hands the whole Road to checkRoad. Image loading and text lookup happen in
// the test process itself, which is why the fixture prepares the engine here too.
class Playthrough : public ::testing::Test {
protected:
    // The search path must be set before checkRoad runs, since it looks up the dialog's expected
    // message with getLocalizedString in this process.
    void SetUp() override {
        engine::markMainThread();
        // The package's texts, as the host reads them.
        engine::FileUtils::getInstance().setSearchPaths({std::string(RILO_TEST_PACKAGE_DIR) + "/"});
    }
    // Releases what the test left in the autorelease pool, so the images loaded for one test do
    // not pile up in the next.
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }

    // Everything the host writes goes under the road's own name, so roads with different names can
    // play at the same time without touching each other's save, keys or shots.
    std::string playArguments(const std::string& name, const std::string& size) const {
        return "--frame-size " + size + " --data " + dir.file(name + "/data") + " --keystore " +
               dir.file(name + "/data.keys") + " --shots " + dir.file(name + "/shots") + " --start-time " +
               kStartTime + " --script " + script("playthrough") + " --summary-json " +
               dir.file(name + "/playthrough.json");
    }

    // The relaunch of a road already played, from its end time.
    void relaunch(const std::string& name, const std::string& size, Road& road) {
        // Needs readFirst to have run, because the end time comes from the text it stored. The
        // fixed format writes the clock out in full with six decimals; a short general format
        // would round a value of ten digits.
        Json::Value summary = testing_support::parseJson(road.summaryText);
        char start[64];
        std::snprintf(start, sizeof start, "%.6f", summary["endTime"].asDouble());
        // The data directory and key store are those of the first run, which is what makes this a
        // relaunch and not a first boot. The shots share a folder too, but 01-relaunch.png does
        // not clash with 01-boot.png.
        road.relaunch = runHost("--frame-size " + size + " --data " + dir.file(name + "/data") + " --keystore " +
                                dir.file(name + "/data.keys") + " --shots " + dir.file(name + "/shots") +
                                " --start-time " + start + " --script " + script("relaunch") +
                                " --summary-json " + dir.file(name + "/relaunch.json"));
        // After a failed run there may be no summary to read. checkRoad asserts the exit code
        // before it looks at the relaunched stages.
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
        // The summary must not depend on where the road was played: the road and its twin use
        // different folders and their texts are compared as a whole.
        EXPECT_EQ(road.summaryText.find(dir.file("")), std::string::npos) << "no paths in the summary";
        // Has to stop here on a wrong count, since the loop below indexes the records by the stage
        // table.
        ASSERT_EQ(road.stages.size(), std::size(kStages)) << road.summaryText;
        std::map<std::string, Json::Value> at;
        for (std::size_t i = 0; i < std::size(kStages); ++i) {
            EXPECT_EQ(road.stages[static_cast<int>(i)]["stage"].asString(), kStages[i]);
            // Keyed by name for the checks below, which compare stages with each other. The loop
            // stores every name in kStages, so those lookups all find a record.
            at[kStages[i]] = road.stages[static_cast<int>(i)];
            char shot[64];
            std::snprintf(shot, sizeof shot, "%02zu-%s.png", i + 1, kStages[i]);
            EXPECT_EQ(road.stages[static_cast<int>(i)]["screenshot"].asString(), shot);
            checkShot(dir.file(name + "/shots/" + shot), width, height);
            // Tall means higher than 3:2. At 640 x 960 both sides are 1920, so it is not; at 720 x
            // 1280 it is 2560 against 2160, and the probes use their tall files.
            checkPictures(road.stages[static_cast<int>(i)], dir.file(name + "/shots/" + shot), height * 2 > width * 3);
            if (i > 0) {
                char before[64];
                std::snprintf(before, sizeof before, "%02zu-%s.png", i, kStages[i - 1]);
                // Compares the bytes of neighbouring screenshots, so a stage recorded before its
                // screen had changed is noticed.
                EXPECT_NE(dir.read(name + "/shots/" + shot), dir.read(name + "/shots/" + before))
                    << shot << " shows what " << before << " showed";
            }
        }
        for (const auto& entry : at) {
            SCOPED_TRACE(entry.first);
            EXPECT_TRUE(entry.second["dispatch"].asBool()) << "touch dispatch left off";
            // The summary may say whether a credential is there but must not carry it, so the type
            // is checked here and the value only where a login is expected.
            EXPECT_TRUE(entry.second["login"]["credential"].isBool()) << "the credential only as present";
        }

        // boot: the chooser under the hero choice, a new account, no player yet.
        const Json::Value& boot = at["boot"];
        // A lower rank is nearer the top. The next check rules out that the chooser is simply
        // absent, which would also make this one hold.
        EXPECT_LT(rankOf(boot, "SelectHeroView"), rankOf(boot, "ChooseLoginView"));
        EXPECT_LT(rankOf(boot, "ChooseLoginView"), classesOf(boot).size());
        EXPECT_TRUE(contains(boot["analytics"], "NEW_ACCOUNT"));
        // Comparing the whole list also proves that no second request was made.
        EXPECT_EQ(actionsOf(boot), std::vector<std::string>{"GameConfigAction.getConfigVersion"});
        EXPECT_NE(road.first.out.find("configuration: version 1100003,"), std::string::npos);
        EXPECT_TRUE(boot["hostPlayer"].isNull());
        EXPECT_TRUE(boot["savedPlayer"].isNull()) << "no save file before the account";

        // home: the account created with the hero, the town and head bar showing the saved player.
        const Json::Value& home = at["home"];
        const Json::Value& saved = home["savedPlayer"];
        // Almost every later stage is measured against this player, so the road cannot be judged
        // without it.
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
        // These are the saved values as the head bar prints them. hasLabel compares the whole
        // label, so "1" cannot be found inside a longer number.
        for (const std::string& text : {player, std::to_string(saved["money"].asInt()),
                                        std::to_string(saved["gold"].asInt()), std::string("1")})
            EXPECT_TRUE(hasLabel(home, "HeadViewController", text)) << text;
        // Kept for the battle stage, where the saved stamina must have dropped from this value by
        // the chapter's cost.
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
        // The search starts at the "Completed" label and not at the beginning, so it checks the
        // order of the two rows as well as their presence.
        EXPECT_NE(std::find(completed, rows.end(), "New"), rows.end()) << "row 0 Completed, row 1 New";

        // tutorial: the lesson's battle under the talk box, played to stage 500 with the player parked.
        const Json::Value& tutorial = at["tutorial"];
        EXPECT_LT(rankOf(tutorial, "TutoLayer"), rankOf(tutorial, "GameLayer"));
        EXPECT_LT(rankOf(tutorial, "GameLayer"), classesOf(tutorial).size());
        // The lesson runs with another player in place of the account's, which is parked. The name
        // must be back to the account's on the world map.
        EXPECT_EQ(tutorial["hostPlayer"].asString(), "PLAYER");
        EXPECT_TRUE(tutorial["parked"].asBool());
        EXPECT_EQ(tutorial["tutorialStage"].asInt(), 500);
        for (int step = 1; step <= 21; ++step)
            EXPECT_TRUE(contains(tutorial["analytics"], "TUTORIAL_STEP_" + std::to_string(step))) << step;
        // rfind gives 0 only when the action starts with that prefix. The lesson's battle must not
        // send any fight request, or it would count as a real fight.
        for (const std::string& action : actionsOf(tutorial)) EXPECT_NE(action.rfind("FightAction", 0), 0u) << action;
        // Compared with the record of the stage before, so any change to the save made during the
        // lesson shows up, whichever field it is in.
        EXPECT_EQ(tutorial["savedPlayer"], lessons["savedPlayer"]) << "the sandbox never reaches the save file";

        // lesson-end: the battle gone, the continue dialog, the player still parked and saved unchanged.
        const Json::Value& end = at["lesson-end"];
        EXPECT_FALSE(shows(end, "GameLayer"));
        EXPECT_EQ(rankOf(end, "CommonInfoDialog"), 1u) << "the dialog on top";
        EXPECT_TRUE(hasLabel(end, "CommonInfoDialog", "OK"));
        const Json::Value* dialog = screenOf(end, "CommonInfoDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ((*dialog)["style"].asInt(), 4) << "OK and Back";
        EXPECT_TRUE(hasLabel(end, "CommonInfoDialog", "Back"));
        EXPECT_EQ(end["tutorialStage"].asInt(), 1500) << "the fight lesson's end dialog";
        // The expected message is looked up when the test runs, not written out here, so the check
        // follows the package's strings when their wording changes.
        EXPECT_EQ((*dialog)["message"].asString(),
                  getLocalizedString("TUTO_CONTINUE_ADVENTURE", "点击Okay进入冒险模式，或者点击Back回到教学"));
        EXPECT_TRUE(hasLabel(end, "CommonInfoDialog", (*dialog)["message"].asString()));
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
        const Json::Value* bar = screenOf(map, "BottomView");
        ASSERT_NE(bar, nullptr) << "the tab bar";
        EXPECT_EQ((*bar)["selectedTab"].asInt(), 1);

        // chapter: the first area's chapters, the first one playable with its stamina.
        const Json::Value& chapter = at["chapter"];
        EXPECT_TRUE(shows(chapter, "ChapterViewController"));
        // Used again in the battle stage as the price of the fight. It is -1 when no label was
        // found, which the check for more than zero catches.
        const int needSta = staminaLabel(chapter);
        EXPECT_GT(needSta, 0);
        EXPECT_EQ(staminaLabelCount(chapter), 1) << "only the first chapter is open";
        {
            const Json::Value* screen = screenOf(chapter, "ChapterViewController");
            ASSERT_NE(screen, nullptr);
            ASSERT_EQ((*screen)["icons"].size(), 1u) << "one icon, the first chapter's: " << (*screen)["icons"];
            const Json::Value& icon = (*screen)["icons"][0];
            EXPECT_EQ(icon["chapter"].asInt(), 0);
            EXPECT_EQ(icon["startFrame"].asInt(), 15);
            EXPECT_FALSE(icon["stopped"].asBool()) << "playable: it plays";
        }

        // battle: the fight started for the area and chapter, its stamina paid.
        const Json::Value& battle = at["battle"];
        EXPECT_EQ(actionsOf(battle), std::vector<std::string>{"FightAction.fightStart"});
        const Json::Value* start = requestOf(battle, "FightAction.fightStart");
        ASSERT_NE(start, nullptr);
        ASSERT_EQ((*start)["arguments"].size(), 2u);
        EXPECT_EQ((*start)["arguments"][0].asInt(), 1) << "the area tapped";
        // The save keys battleStars by the chapter id as text, so the number from the request is
        // turned into a string once and used for all the lookups that follow.
        const std::string chapterId = std::to_string((*start)["arguments"][1].asInt());
        EXPECT_TRUE(shows(battle, "GameLayer"));
        // If the full stamina were 60 and the label said 6, the save would have to hold 54 as soon
        // as the fight has started, before its result is known.
        EXPECT_EQ(battle["savedPlayer"]["mainHeroStamina"].asInt(), stamina - needSta);
        // Together with the opposite check in the result stage, this shows that the clear was
        // written by this fight and was not in the save already.
        EXPECT_FALSE(battle["savedPlayer"]["battleStars"].isMember(chapterId)) << "the chapter's first fight";

        // result: the completion of a win, the banner, stars and gains, drops, the saved clear.
        const Json::Value& result = at["result"];
        const Json::Value* done = requestOf(result, "FightAction.fightCompleted");
        ASSERT_NE(done, nullptr) << road.summaryText;
        ASSERT_EQ((*done)["arguments"].size(), 6u);
        EXPECT_EQ((*done)["arguments"][1].asInt(), 1) << "won";
        EXPECT_EQ(rankOf(result, "FightResultViewController"), 3u) << "over the scene, under the root layers";
        const std::set<std::string> clips = clipsOf(result);
        for (const char* clip : {"result", "star", "result.desc"}) EXPECT_TRUE(clips.count(clip)) << clip;
        // A missing banner has already failed the clip check above, which does not stop the test;
        // the condition only avoids following a null pointer.
        if (const Json::Value* banner = clipOf(result, "result")) {
            EXPECT_EQ(intsOf((*banner)["shownLayers"]), std::vector<int>{0}) << "the win banner alone";
        }
        // Reads as 0 when the chapter has no entry, since looking up a missing key in a constant
        // record gives null. The membership check further down reports that case.
        const int stars = result["savedPlayer"]["battleStars"][chapterId].asInt();
        if (const Json::Value* star = clipOf(result, "star")) {
            // One more layer than stars (layer 0 is the frame); all four at the most.
            const std::vector<int> shownStars = intsOf((*star)["shownLayers"]);
            // The star count is held between 1 and 3: 2 stars expect layers 0, 1, 2; a count of 0
            // still expects 0 and 1; a count above 3 expects 0 to 3.
            const int last = std::min(std::max(stars, 1), 3);
            std::vector<int> expected;
            for (int layer = 0; layer <= last; ++layer) expected.push_back(layer);
            EXPECT_EQ(shownStars, expected) << (*star);
        }
        {
            const Json::Value* screen = screenOf(result, "FightResultViewController");
            ASSERT_NE(screen, nullptr);
            const Json::Value& fireworks = (*screen)["fireworks"];
            EXPECT_EQ(fireworks.size(), 6u) << fireworks;
            // Equal positions fall together in the set, so six fireworks on one spot would leave a
            // single entry and fail the check after the loop.
            std::set<std::pair<double, double>> places;
            for (const Json::Value& node : fireworks) {
                EXPECT_EQ(node["z"].asInt(), 100);
                EXPECT_TRUE(node["shown"].asBool());
                EXPECT_GE(node["x"].asDouble(), 50);
                EXPECT_LE(node["x"].asDouble(), 300);
                EXPECT_GE(node["y"].asDouble(), 80);
                // The height is scaled to a width of 320. 640 x 960 gives exactly 480 and keeps
                // the limit of 450; 720 x 1280 gives 568, and the limit rises by the extra 88 to
                // 538.
                EXPECT_LE(node["y"].asDouble(), height * 320 / width > 480 ? 538 : 450);
                places.insert({node["x"].asDouble(), node["y"].asDouble()});
            }
            EXPECT_GT(places.size(), 1u) << "placed apart";
        }
        const int gold = result["savedPlayer"]["gold"].asInt();
        // The gain is the difference between the save at the home stage and the save now, so the
        // label is checked against what was really stored.
        const int gainGold = gold - saved["gold"].asInt();
        EXPECT_GT(gainGold, 0);
        EXPECT_TRUE(hasLabel(result, "FightResultViewController", "+" + std::to_string(gainGold)));
        int drops = 0, equipment = 0;
        // Adds 0 or 1 for each of the three clip names, so drops cannot exceed 3.
        for (const char* item : {"item.1", "item.2", "item.3"}) drops += static_cast<int>(clips.count(item));
        const std::set<std::string> equipmentNames = sampleEquipmentNames();
        ASSERT_FALSE(equipmentNames.empty()) << "the package names its equipment";
        // Counts labels, not distinct names, so the same equipment dropped twice counts twice.
        // With five captions the three clips are still the most that can show, hence the minimum
        // below.
        for (const std::string& label : labelsOf(result, "FightResultViewController"))
            equipment += static_cast<int>(equipmentNames.count(label));
        EXPECT_GE(drops, 1);
        EXPECT_EQ(drops, std::min(equipment, 3)) << "one drop clip per equipment caption";
        EXPECT_TRUE(anySoundOf(result, "win.mp3"));
        EXPECT_TRUE(result["savedPlayer"]["battleStars"].isMember(chapterId)) << road.summaryText;
        EXPECT_NE(result["savedPlayer"]["fMiss"].asString().find(chapterId), std::string::npos);

        // unlocked: the result closed, the second chapter open, touches on and no hold.
        const Json::Value& unlocked = at["unlocked"];
        EXPECT_FALSE(shows(unlocked, "FightResultViewController"));
        EXPECT_TRUE(shows(unlocked, "ChapterViewController"));
        // The chapter stage had one such label; the second appears because the won fight opened
        // the next chapter.
        EXPECT_EQ(staminaLabelCount(unlocked), 2) << "the next chapter's stamina label";
        EXPECT_TRUE(anySoundOf(unlocked, "close.wav"));
        EXPECT_EQ(unlocked["holds"].asInt(), 0);
        EXPECT_TRUE(unlocked["animationClips"].empty()) << "the result's clips are gone";
        EXPECT_TRUE(unlocked["dispatch"].asBool());
        // The single entry is read by index right after this, so a different count has to stop the
        // check.
        ASSERT_EQ(unlocked["notifications"].size(), 1u) << unlocked["notifications"];
        const Json::Value& closed = unlocked["notifications"][0];
        EXPECT_EQ(closed["name"].asString(), "PLAYER_FIGHT_WIN_WITH_NPC");
        EXPECT_EQ(closed["info"]["win"].asInt(), 1) << "the won fight";
        EXPECT_EQ(closed["info"]["fightTimes"].asInt(), 0) << "the first fight of the chapter";
        EXPECT_EQ(std::to_string(closed["info"]["chapterId"].asInt()), chapterId);
        for (const char* list : {"dialogGetEquipArray", "dialogGetItemMap"})
            if (closed["info"].isMember(list)) {
                EXPECT_FALSE(closed["info"][list].empty()) << list << " only when not empty";
            }
        // Goes through the keys that are there, so an unexpected extra one fails. The three
        // required keys are covered by the value checks above.
        for (const std::string& key : closed["info"].getMemberNames())
            EXPECT_TRUE(key == "win" || key == "fightTimes" || key == "chapterId" || key == "dialogGetEquipArray" ||
                        key == "dialogGetItemMap")
                << key;
        // Splitting the icons by chapter shows both effects of the win: the first chapter's icon
        // now starts at frame 27, where it started at 15 before the fight, and the second chapter
        // has gained an icon of its own.
        const std::vector<Json::Value> cleared = iconsOf(unlocked, 0), opened = iconsOf(unlocked, 1);
        ASSERT_EQ(cleared.size(), 1u) << "the first chapter's clear";
        EXPECT_EQ(cleared[0]["startFrame"].asInt(), 27);
        ASSERT_EQ(opened.size(), 1u) << "the second chapter's icon";
        EXPECT_EQ(opened[0]["startFrame"].asInt(), 1);
        EXPECT_FALSE(opened[0]["stopped"].asBool());
        // The closing of the result is the one moment on the road that may send notifications, so
        // the records of all the other stages must have none.
        for (const Json::Value& stage : road.stages)
            if (stage["stage"].asString() != "unlocked") {
                EXPECT_TRUE(stage["notifications"].empty()) << stage["stage"] << ": " << stage["notifications"];
            }

        // home-again: the town with nothing stacked and the saved gold.
        const Json::Value& again = at["home-again"];
        EXPECT_TRUE(shows(again, "HomeViewController"));
        for (const char* gone : {"AreaViewController", "ChapterViewController", "GameSetViewController"})
            EXPECT_FALSE(shows(again, gone)) << gone;
        // The gold saved at the result stage is the reference from here on: it must survive the
        // way home and then the relaunch.
        EXPECT_TRUE(hasLabel(again, "HeadViewController", std::to_string(gold)));
        EXPECT_EQ(again["savedPlayer"]["gold"].asInt(), gold);

        // relaunch: the stored login signs in; no hero choice, the town with that gold.
        ASSERT_EQ(road.relaunch.exitCode, 0) << road.relaunch.out;
        // The relaunch script leaves one record, and the checks below read it by index.
        ASSERT_EQ(road.relaunched.size(), 1u);
        const Json::Value& back = road.relaunched[0];
        EXPECT_EQ(back["stage"].asString(), "relaunch");
        const Json::Value* login = requestOf(back, "PlayerAction.autoLogin");
        ASSERT_NE(login, nullptr) << back;
        // Only text arguments are held to the mask; arguments of other types pass unchecked.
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
        // The relaunch was started at the first run's end time, so its clock can only stand there
        // or later.
        EXPECT_GE(back["wallTime"].asDouble(), testing_support::parseJson(road.summaryText)["endTime"].asDouble());
        checkShot(dir.file(name + "/shots/01-relaunch.png"), width, height);
        checkPictures(back, dir.file(name + "/shots/01-relaunch.png"), height * 2 > width * 3);
    }

    // Shared by all roads of one test, each in a subfolder named after it.
    testing_support::TempDir dir;
};

// Determinism is checked by playing the same road twice at once and comparing the results. Each
// run fills its own Road, and the two threads only read the fixture, so they need no lock.
TEST_F(Playthrough, EveryStageAt640x960AndTwoRunsGiveTheSameRecordsAndPixels) {
    Road road, twin;
    // The twin plays beside it: the same options on its own directories.
    std::thread beside([&] { twin.first = runHost(playArguments("twin", "640x960")); });
    road.first = runHost(playArguments("road", "640x960"));
    // The join must come before the first ASSERT: a failed one returns from the test, and
    // destroying a thread that was not joined ends the whole process. It also has to precede any
    // use of twin.first.
    beside.join();
    ASSERT_EQ(road.first.exitCode, 0) << road.first.out;
    ASSERT_EQ(twin.first.exitCode, 0) << twin.first.out;
    readFirst("road", road);
    readFirst("twin", twin);
    // Only the road is relaunched. The twin exists for the comparison of the first runs below.
    relaunch("road", "640x960", road);
    checkRoad("road", road, 640, 960);

    // The whole text is compared, not the parsed stages, so a difference in the end time or in any
    // other field counts too.
    EXPECT_EQ(twin.summaryText, road.summaryText);
    for (std::size_t i = 0; i < std::size(kStages); ++i) {
        char shot[64];
        std::snprintf(shot, sizeof shot, "shots/%02zu-%s.png", i + 1, kStages[i]);
        // File bytes are compared, which is stricter than comparing the decoded pixels.
        EXPECT_EQ(dir.read(std::string("twin/") + shot), dir.read(std::string("road/") + shot)) << shot;
    }
}

// The second size is taller than 3:2, so this road covers the tall picture files and the higher
// limit for the fireworks, which the first test does not reach.
TEST_F(Playthrough, EveryStageAt720x1280) {
    Road road;
    road.first = runHost(playArguments("tall", "720x1280"));
    ASSERT_EQ(road.first.exitCode, 0) << road.first.out;
    readFirst("tall", road);
    relaunch("tall", "720x1280", road);
    checkRoad("tall", road, 720, 1280);
}

}  // namespace
