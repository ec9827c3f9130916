// What the sample package must hold so that a new player's road (account, first chapter fight, its
// result with drops, the next chapter) can be played: each check says which row or file is missing.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/JsonConfig.h"

namespace {

// Reads config sections from the source tree and files from the test package, and checks that they
// agree, with no engine or screen started. Small helpers parse a section, find a row by gid, test
// that a packaged file opens and load the localised texts as one string. The fixture holds the
// three sections that its tests start from and loads them anew for each test; other sections are
// parsed where they are needed. The messages carry the gid or file name, so a failure points at
// the data to edit.
Json::Value section(const std::string& name) {
    std::ifstream in(RILO_SOURCE_DIR "/assets/src/config/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return testing_support::parseJson(text.str());
}

// The result points into `rows` and is valid only as long as that value. Callers may pass a
// temporary section because they merely compare the pointer with null inside the same expression.
const Json::Value* rowOf(const Json::Value& rows, int gid) {
    for (const Json::Value& row : rows)
        if (row["gid"].asInt() == gid) return &row;
    return nullptr;
}

// Shows only that the file can be opened; an empty or damaged file passes too.
bool packaged(const std::string& name) {
    return std::ifstream(RILO_TEST_PACKAGE_DIR "/" + name).good();
}

std::string strings() {
    std::ifstream in(RILO_TEST_PACKAGE_DIR "/var/i18/Localizable.strings");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SampleRoad : public ::testing::Test {
protected:
    Json::Value system = section("SystemConfig")[0];
    Json::Value heroes = section("PlayerHeroConfig");
    Json::Value areas = section("AreaConfig");
};

TEST_F(SampleRoad, TheBagsLeaveRoomForAFightsDrops) {
    // A new player holds one skill and no equipment; a result shows up to three drops and the next
    // fight needs one free place more.
    const int capacity = system["initCardCapacity"].asInt();
    // The sum is 5, so a capacity of 5 passes and 4 fails.
    EXPECT_GE(capacity, 1 + 3 + 1) << "SystemConfig initCardCapacity " << capacity
                                   << " leaves no room for three drops and the next fight";
}

TEST_F(SampleRoad, TheFirstChapterIsWithinALevelOneHerosStaminaAndItsNeighbourIsApart) {
    ASSERT_GT(areas.size(), 0u) << "AreaConfig has no row";
    const Json::Value& chapters = areas[0]["chapters"];
    ASSERT_GE(chapters.size(), 2u) << "the first area (gid " << areas[0]["gid"] << ") needs two chapters";
    const int need = chapters[0]["needSta"].asInt();
    int starters = 0;
    for (const Json::Value& hero : heroes) {
        if (hero["select"].asInt() != 1) continue;
        ++starters;
        EXPECT_LE(need, hero["stamina"].asInt())
            << "chapter " << chapters[0]["gid"] << " needs " << need << " stamina; starting hero " << hero["gid"]
            << " has " << hero["stamina"];
    }
    // Without this count, a config with no selectable hero would skip every stamina check above
    // and pass.
    EXPECT_GT(starters, 0) << "no selectable starting hero in PlayerHeroConfig";
    // A tap on one icon must not pick the other: the nearest-icon reach is about 56.6 points.
    for (int screen : {0, 1}) {
        const double dx = chapters[0]["x"][screen].asDouble() - chapters[1]["x"][screen].asDouble();
        const double dy = chapters[0]["y"][screen].asDouble() - chapters[1]["y"][screen].asDouble();
        // Straight-line distance: offsets of 40 and 40 give about 56.57 and fail, 40 and 41 give
        // about 57.28 and pass.
        EXPECT_GE(std::hypot(dx, dy), 57.0) << "chapters " << chapters[0]["gid"] << " and " << chapters[1]["gid"]
                                            << " are too close on screen " << screen;
    }
}

TEST_F(SampleRoad, TheTutorialHeroTheHomeItemsAndStartingNamesExist) {
    const std::string tuto = system["tutoPlayerInfo"].asString();
    const auto first = tuto.find(';');
    // Must stop the test here: npos + 1 wraps to 0, and the number would then be read from the
    // start of the text.
    ASSERT_NE(first, std::string::npos) << "tutoPlayerInfo \"" << tuto << "\" has no hero";
    const int tutoHero = std::stoi(tuto.substr(first + 1));
    EXPECT_NE(rowOf(heroes, tutoHero), nullptr) << "tutoPlayerInfo names PlayerHeroConfig " << tutoHero;

    bool homeRow = false;
    for (const Json::Value& row : section("HomeConfig")) homeRow = homeRow || row["type"].asInt() == 1;
    EXPECT_TRUE(homeRow) << "HomeConfig has no type-1 row";
    EXPECT_NE(rowOf(section("ItemConfig"), 2), nullptr) << "ItemConfig row 2 is missing";

    const std::string texts = strings();
    for (const Json::Value& hero : heroes) {
        if (hero["select"].asInt() != 1) continue;
        // The quotes belong to the key, so hcid 101 cannot be satisfied by the entry for 1011.
        const std::string key = "\"heroConfig:name:" + std::to_string(hero["hcid"].asInt()) + "\"";
        EXPECT_NE(texts.find(key), std::string::npos) << "starting hero " << hero["gid"] << " has no name " << key;
    }
}

TEST_F(SampleRoad, EveryEquipmentRowHasItsIcon) {
    for (const Json::Value& row : section("EquipmentConfig")) {
        const std::string icon = "var/equipment/" + std::to_string(row["gid"].asInt()) + "_icon.png";
        EXPECT_TRUE(packaged(icon)) << "equipment " << row["gid"] << " has no icon " << icon;
    }
    for (const char* picture : {"ui/dayReward/dayReward_money.png", "ui/others/fb_invite_bg.png",
                                "ui/fight/fight_background_0.jpg", "animation/tools/bresult.ani",
                                "pyro/win-00.pyro", "pyro/win-05.pyro"})
        EXPECT_TRUE(packaged(picture)) << "the package lacks " << picture;
}

}  // namespace
