// The screenshot probe of the playthrough test, on made-up pictures: it must tell a picture drawn
// where its record says from one drawn mirrored, covered or missing.
#include "tests/host/PictureProbe.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <string>

#include "engine/base/Object.h"
#include "engine/platform/Image.h"

namespace {

using Colour = std::function<void(int x, int y, uint8_t rgba[4])>;

engine::Image* imageOf(int width, int height, const Colour& colour) {
    engine::ImagePixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.hasAlpha = true;
    pixels.bytes.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colour(x, y, &pixels.bytes[(static_cast<std::size_t>(y) * width + x) * 4]);
    return engine::Image::createWithPixels(std::move(pixels));
}

// A 40 x 20 file: red left half, blue right half, its bottom row transparent.
void fileColour(int x, int y, uint8_t p[4]) {
    p[0] = x < 20 ? 220 : 30;
    p[1] = 40;
    p[2] = x < 20 ? 30 : 220;
    p[3] = y == 19 ? 0 : 255;
}

Json::Value pictureAt(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    Json::Value picture;
    picture["file"] = "made-up.png";
    for (float value : {x0, y0, x1, y1}) picture["frame"].append(value);
    for (float value : {u0, v0, u1, v1}) picture["texels"].append(value);
    return picture;
}

// The file drawn twice its size at (10, 10) of a 100 x 60 grey shot; `mirror` draws it flipped.
engine::Image* shotOf(bool mirror) {
    return imageOf(100, 60, [mirror](int x, int y, uint8_t p[4]) {
        p[0] = p[1] = p[2] = 128;
        p[3] = 255;
        if (x < 10 || x >= 90 || y < 10 || y >= 50) return;
        const int fx = (x - 10) / 2, fy = (y - 10) / 2;
        uint8_t f[4];
        fileColour(mirror ? 39 - fx : fx, fy, f);
        if (f[3] == 255) p[0] = f[0], p[1] = f[1], p[2] = f[2];
    });
}

class PictureProbe : public ::testing::Test {
protected:
    void SetUp() override { engine::markMainThread(); }
    // The made-up images are autoreleased.
    void TearDown() override { engine::AutoreleasePool::getInstance().drain(); }
};

TEST_F(PictureProbe, MatchesOnlyWhereThePictureShowsItsOwnPixels) {
    engine::Image* file = imageOf(40, 20, fileColour);
    const Json::Value none(Json::arrayValue);
    // Corners as the record gives them: bottom left then top right, y down from the top.
    const Json::Value drawn = pictureAt(10, 50, 90, 10, 0, 20, 40, 0);

    const host_test::ProbeCount straight = host_test::probePicture(*shotOf(false), *file, drawn, none);
    EXPECT_GE(straight.tried, 25) << "the transparent row is not tried";
    EXPECT_EQ(straight.matched, straight.tried) << straight.firstMiss;

    const host_test::ProbeCount mirrored = host_test::probePicture(*shotOf(true), *file, drawn, none);
    EXPECT_EQ(mirrored.tried, straight.tried);
    EXPECT_EQ(mirrored.matched, 0) << "every point shows the other half's colour";
    EXPECT_FALSE(mirrored.firstMiss.empty());

    // The record saying the file is drawn flipped matches the mirrored shot instead.
    const Json::Value flipped = pictureAt(10, 50, 90, 10, 40, 20, 0, 0);
    const host_test::ProbeCount both = host_test::probePicture(*shotOf(true), *file, flipped, none);
    EXPECT_EQ(both.matched, both.tried);

    // Where the picture is missing the shot's grey matches nothing.
    engine::Image* grey = imageOf(100, 60, [](int, int, uint8_t p[4]) { p[0] = p[1] = p[2] = p[3] = 128; });
    EXPECT_EQ(host_test::probePicture(*grey, *file, drawn, none).matched, 0);

    // Points under a later picture are not tried; a picture off the shot has none to try.
    Json::Value later(Json::arrayValue);
    later.append(pictureAt(10, 50, 50, 10, 0, 0, 1, 1));
    const host_test::ProbeCount covered = host_test::probePicture(*shotOf(false), *file, drawn, later);
    EXPECT_GT(covered.tried, 0);
    EXPECT_EQ(covered.tried * 2, straight.tried) << "half the grid lies under it";
    EXPECT_EQ(covered.matched, covered.tried);
    EXPECT_EQ(host_test::probePicture(*shotOf(false), *file, pictureAt(200, 90, 280, 70, 0, 20, 40, 0), none).tried,
              0);
}

}  // namespace
