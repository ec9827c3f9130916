#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/Image.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/JsonConfig.h"

namespace {

// The engine fixture drains what the decoders autorelease.
using SampleMaps = testing_support::EngineFixture;

Json::Value sampleAreas() {
    std::ifstream in(RILO_SOURCE_DIR "/assets/src/config/AreaConfig.json");
    std::stringstream text;
    text << in.rdbuf();
    return testing_support::parseJson(text.str());
}

engine::Retained<engine::Image> packaged(const std::string& name) {
    engine::Retained<engine::Image> image(
        engine::Image::createWithImageFile(std::string(RILO_TEST_PACKAGE_DIR "/") + name));
    EXPECT_TRUE(image) << name;
    return image;
}

// Every sample area is painted in exactly its colour at its plate's point (y from the top) and at
// the plate's middle, and the map reads one pixel a point.
TEST_F(SampleMaps, EveryAreasColourLiesUnderItsPlate) {
    engine::Retained<engine::Image> map = packaged("ui/map/map_color_block.png");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getWidth(), 320);
    EXPECT_EQ(map->getHeight(), 480);
    const Json::Value areas = sampleAreas();
    ASSERT_GE(areas.size(), 3u);
    for (const Json::Value& area : areas) {
        const int x = area["x"].asInt(), y = area["y"].asInt();
        // The plate hangs 15 points from its top-left corner at 465 - y, 51 points wide.
        for (const auto& [px, py] :
             {std::pair<int, int>{x + 1, y + 16}, {x + 25, y + 22}, {x + 50, y + 29}}) {
            uint8_t rgba[4];
            map->pixelAt(px, py, rgba);
            EXPECT_EQ(rgba[0], area["colors"][0].asInt())
                << "area " << area["gid"] << " at " << px << "," << py;
            EXPECT_EQ(rgba[1], area["colors"][1].asInt()) << "area " << area["gid"];
            EXPECT_EQ(rgba[2], area["colors"][2].asInt()) << "area " << area["gid"];
        }
    }
    // One colour belongs to no area.
    uint8_t rgba[4];
    map->pixelAt(30, 30, rgba);
    for (const Json::Value& area : areas)
        EXPECT_FALSE(rgba[0] == area["colors"][0].asInt() && rgba[1] == area["colors"][1].asInt() &&
                     rgba[2] == area["colors"][2].asInt());
}

// The chapters' points of both screens lie on the chapter screen's pictures, away from the close
// button's corner.
TEST_F(SampleMaps, EveryChapterPointLiesOnTheChapterScreen) {
    engine::Retained<engine::Image> area = packaged("var/area/1.jpg");
    engine::Retained<engine::Image> background = packaged("ui/map/chapterBG.jpg");
    ASSERT_TRUE(area && background);
    const float areaHeight = area->getHeight() / 2.0f, areaWidth = area->getWidth() / 2.0f;
    for (const Json::Value& row : sampleAreas()) {
        for (const Json::Value& chapter : row["chapters"]) {
            for (int screen = 0; screen < 2; ++screen) {
                const int x = chapter["x"][screen].asInt(), y = chapter["y"][screen].asInt();
                const float height = screen == 0 ? 480.0f : 568.0f;
                EXPECT_GE(x, 0) << chapter["gid"];
                EXPECT_LT(x, areaWidth) << chapter["gid"];
                EXPECT_GE(y, 0) << chapter["gid"];
                EXPECT_LT(y, screen == 0 ? areaHeight : height) << chapter["gid"];
                EXPECT_FALSE(x > 260 && y > height - 40) << "under the close button: " << chapter["gid"];
            }
        }
    }
}

}  // namespace
