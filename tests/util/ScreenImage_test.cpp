/*
 * Draws a small scene, saves rectangles of it to disk, decodes the files again and compares their
 * pixels with the colours that were drawn. The fixture adds a GL context to a test save directory,
 * and addQuadrants fills the scene with four colours whose places reveal a flipped, mirrored or
 * shifted picture. The tests touch process-wide state (texture cache, write fault, save path), so
 * the order in which it is set and cleared matters. The last test leaves saving aside and checks
 * that textures asked for by path are shared through the cache.
 */
#include "util/ScreenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "tests/support/GlContext.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/SaveDirFixture.h"

namespace {

using testing_support::Rgba;

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};

class ScreenImageTest : public testing_support::SaveDirTest {
protected:
    void SetUp() override {
        SaveDirTest::SetUp();
        // A failed ASSERT in SetUp ends the test before its body runs, so nothing tries to draw
        // without a GL context.
        ASSERT_TRUE(testing_support::ensureGlContext(64, 64));
    }
    void TearDown() override {
        // The cache is a singleton and would carry its textures into the next test, where a count
        // of exactly one entry is expected.
        engine::TextureCache::destroyInstance();
        SaveDirTest::TearDown();
    }
    // Four 10-point squares: red at the origin, blue to its right, green above it, white above blue.
    void addQuadrants() {
        const std::vector<std::pair<Rgba, engine::Point>> squares = {
            {kRed, {0, 0}}, {kBlue, {10, 0}}, {kGreen, {0, 10}}, {kWhite, {10, 10}}};
        for (const auto& [color, at] : squares) {
            engine::LayerColor* layer = engine::LayerColor::create(
                engine::Color4B(static_cast<uint8_t>(color.r), static_cast<uint8_t>(color.g),
                                static_cast<uint8_t>(color.b), static_cast<uint8_t>(color.a)),
                10, 10);
            layer->setPosition(at);
            scene()->addChild(layer);
        }
    }
    static Rgba pixel(const engine::Image* image, int x, int y) {
        uint8_t rgba[4];
        image->pixelAt(x, y, rgba);
        return Rgba{rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // Alpha is left out because the callers compare JPEG pixels, and JPEG stores no alpha.
    static bool near(Rgba a, Rgba b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }
};

TEST_F(ScreenImageTest, PngHoldsTheRectangleOfTheSceneUpright) {
    addQuadrants();
    // The square from 5 to 15 points cuts a quarter out of each of the four colours. In the name
    // just the part after the last dot is replaced: shot.v1.tmp becomes shot.v1.png.
    const std::string path = saveScreenImage(engine::Rect(5, 5, 10, 10), "shot.v1.tmp", true);
    EXPECT_EQ(path, data.file("shot.v1.png"));
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    // 10 points at content scale 2; rows top first, so green and white are the top half.
    ASSERT_EQ(image->getWidth(), 20);
    ASSERT_EQ(image->getHeight(), 20);
    // Two opposite corners of each 10 x 10 pixel block are checked, so a shift by a single pixel
    // shows up as a wrong colour.
    const std::vector<std::pair<std::pair<int, int>, Rgba>> expected = {
        {{0, 0}, kGreen}, {{9, 9}, kGreen}, {{10, 0}, kWhite}, {{19, 9}, kWhite},
        {{0, 10}, kRed},  {{9, 19}, kRed},  {{10, 10}, kBlue}, {{19, 19}, kBlue}};
    for (const auto& [at, color] : expected) {
        EXPECT_EQ(pixel(image, at.first, at.second), color) << at.first << ", " << at.second;
    }
    // The scene is back where it was.
    EXPECT_EQ(scene()->getPosition(), engine::Point(0, 0));
}

TEST_F(ScreenImageTest, JpegOfANameWithoutDot) {
    addQuadrants();
    // Without a dot the extension is appended. Nothing in the test creates the shots folder, so
    // saving has to do it.
    const std::string path = saveScreenImage(engine::Rect(0, 0, 20, 20), "shots/snap", false);
    EXPECT_EQ(path, data.file("shots/snap.jpg"));
    const std::string bytes = data.read("shots/snap.jpg");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // a JPEG start-of-image marker
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 40);
    // Square centres, away from the colour edges that JPEG smears.
    EXPECT_PRED3(near, pixel(image, 10, 10), kGreen, 12);
    EXPECT_PRED3(near, pixel(image, 30, 10), kWhite, 12);
    EXPECT_PRED3(near, pixel(image, 10, 30), kRed, 12);
    EXPECT_PRED3(near, pixel(image, 30, 30), kBlue, 12);
}

TEST_F(ScreenImageTest, NothingSavedAnswersEmptyAndKeepsTheOldFile) {
    addQuadrants();
    data.write("old.png", "old bytes");
    // The fault is set on the class, not for one call. It is cleared straight after the save, or
    // the next cases could fail for the wrong reason.
    engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::Rename);
    EXPECT_EQ(saveScreenImage(engine::Rect(0, 0, 10, 10), "old.png", true), "");
    engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
    EXPECT_EQ(data.read("old.png"), "old bytes");

    // A rectangle without width has no pixels to save; the answer is empty and no empty.png may
    // appear.
    EXPECT_EQ(saveScreenImage(engine::Rect(0, 0, 0, 10), "empty", true), "");
    ZURManager::getInstance()->setGameSavePath("");
    EXPECT_EQ(saveScreenImage(engine::Rect(0, 0, 10, 10), "early", true), "");
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(data.file("empty.png")));
}

TEST_F(ScreenImageTest, TexturesComeFromTheCacheOnce) {
    const auto png = testing_support::makePngRgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    data.write("two.png", std::string(png.begin(), png.end()));
    engine::Texture2D* texture = vornGetTexture(data.file("two.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2);
    // The same pointer and a count of one show that the second request reused the loaded texture.
    EXPECT_EQ(vornGetTexture(data.file("two.png")), texture);
    EXPECT_EQ(engine::TextureCache::getInstance().count(), 1u);
    EXPECT_EQ(vornGetTexture(data.file("missing.png")), nullptr);
}

}  // namespace
