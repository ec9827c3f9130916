/*
 * Checks the helpers that cut, join and widen pictures by looking at the pixels they produce. Each
 * test writes small pictures of known colours into the test package, calls a helper, and samples
 * the result at a few points. Pictures are written in pixels while sprite sizes and sample
 * positions are in points, at two pixels to the point. Drawing and reading back needs a real GL
 * context, which the fixture asks for before its setup runs.
 */
#include "ui/kit/PictureHelpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "tests/support/ScreenFixture.h"
#include "tests/ui/kit/WidgetPictures.h"

using kit_test::Colour;

namespace {

// The digit sheet: ten cells of 20 points (40 pixels), cell d in its own colour.
Colour digitColour(int d) {
    // Red rises and blue falls by 20 per digit: 0 gives (20, 100, 220) and 9 gives (200, 100, 40).
    // Neighbours thus differ by far more than the tolerance of 2 in expectColour.
    return {static_cast<uint8_t>(20 + d * 20), 100, static_cast<uint8_t>(220 - d * 20), 255};
}

class PictureHelpersTest : public testing_support::ScreenFixture {
protected:
    // Set in the constructor because the base SetUp runs later and must already find the option.
    PictureHelpersTest() { options_.withGl = true; }

    void SetUp() override {
        ScreenFixture::SetUp();
        // 400 x 16 pixels make a sheet of 200 x 8 points; dividing the column by 40 gives the
        // digit of its cell.
        kit_test::writeColumns(package, "digits.png", 400, 16, [](int x) { return digitColour(x / 40); });
    }
    engine::Sprite* sprite(const std::string& name) { return engine::Sprite::create(name); }
    // The picture's pixels as it draws (rows top first), read back through the GL.
    engine::Image* pixels(engine::Sprite* picture) { return converCCSpriteToImage(picture); }
    // Takes points from the top left and doubles them to pixels, so (10, 4) reads pixel (20, 8).
    static Colour at(engine::Image* image, float xPoints, float yPointsFromTop) {
        uint8_t rgba[4];
        image->pixelAt(static_cast<int>(xPoints * 2), static_cast<int>(yPointsFromTop * 2), rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // Allows 2 steps per channel for rounding while drawing; where names the sampled spot in a
    // failure.
    static void expectColour(const Colour& got, const Colour& want, const char* where) {
        EXPECT_NEAR(got.r, want.r, 2) << where;
        EXPECT_NEAR(got.g, want.g, 2) << where;
        EXPECT_NEAR(got.b, want.b, 2) << where;
        EXPECT_NEAR(got.a, want.a, 2) << where;
    }
};

}  // namespace

TEST_F(PictureHelpersTest, DigitsAreCutFromTheirCellsAndJoinedLeftToRight) {
    engine::Sprite* number = getNumImageByNum(305, "digits.png", 0, 20);
    ASSERT_NE(number, nullptr);
    // Three digits of 20 points each, at the sheet's full height. The samples below lie in the
    // middle of each digit.
    EXPECT_EQ(number->getContentSize(), engine::Size(60, 8));
    engine::Image* image = pixels(number);
    ASSERT_NE(image, nullptr);
    expectColour(at(image, 10, 4), digitColour(3), "first digit: the cell at x 60");
    expectColour(at(image, 30, 4), digitColour(0), "second digit: the cell at x 0");
    expectColour(at(image, 50, 4), digitColour(5), "third digit: the cell at x 100");
}

TEST_F(PictureHelpersTest, AMinusSignOrAnOffsetNeverCutsOutsideTheSheet) {
    // The sign adds no width and does not make the call fail; only the 5 is cut.
    engine::Sprite* negative = getNumImageByNum(-5, "digits.png", 0, 20);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->getContentSize(), engine::Size(20, 8)) << "the minus sign lies outside the sheet";
    // With the offset of 10, digit 9 starts at 10 + 9 x 20 = 190. The sheet ends at 200, so 10
    // points remain.
    engine::Sprite* shifted = getNumImageByNum(9, "digits.png", 10, 20);
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->getContentSize().width, 10) << "clipped to the sheet's right edge";
    EXPECT_EQ(getNumImageByNum(1, "missing.png", 0, 20), nullptr);
}

TEST_F(PictureHelpersTest, FightNumbersTakeTheirEdgesFromEntryDigitPlusFourInPixels) {
    // Digit d is looked up at entry d + 4, so ten digits need 14 entries; the first four are not
    // used here.
    std::vector<int> starts(14, 0), ends(14, 0);
    for (int d = 0; d < 10; ++d) {
        starts[d + 4] = d * 40;     // pixels: halved by the content scale
        ends[d + 4] = d * 40 + 20;  // the left half of each cell
    }
    engine::Sprite* number = getFightNumberImage(72, starts, ends, "digits.png");
    ASSERT_NE(number, nullptr);
    // Digit 7 runs from pixel 280 to 300, or 10 points, and so does each other digit. Two of them
    // give 20.
    EXPECT_EQ(number->getContentSize(), engine::Size(20, 8));
    engine::Image* image = pixels(number);
    expectColour(at(image, 5, 4), digitColour(7), "7");
    expectColour(at(image, 15, 4), digitColour(2), "2");
    // Digit 5 would need entry 9 of a table with only three, and the helper returns null instead
    // of reading past the end.
    EXPECT_EQ(getFightNumberImage(5, std::vector<int>(3), std::vector<int>(3), "digits.png"), nullptr)
        << "short tables cut nothing";
}

TEST_F(PictureHelpersTest, ANarrowSpriteIsCentredInAWiderPicture) {
    kit_test::writeFlat(package, "green.png", 200, 10, {0, 200, 0, 255});
    // The sprite is 100 x 5 points. In 140 it leaves 40 over, shared as 20 on either side.
    engine::Sprite* wide = CreateWidthCGImageFromCGImage(sprite("green.png"), 140);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getContentSize(), engine::Size(140, 5));
    engine::Image* image = pixels(wide);
    expectColour(at(image, 10, 2), {0, 0, 0, 0}, "20 points clear on the left");
    // Sampled one point inside each edge, so a shift of a few points in either direction is
    // caught.
    expectColour(at(image, 21, 2), {0, 200, 0, 255}, "the sprite from x 20");
    expectColour(at(image, 119, 2), {0, 200, 0, 255}, "to x 120");
    expectColour(at(image, 130, 2), {0, 0, 0, 0}, "20 points clear on the right");

    // Here the wanted width is below the sprite's own 100, so the second rule applies: the sprite
    // is squeezed to 50 inside a picture of 101.
    engine::Sprite* squeezed = CreateWidthCGImageFromCGImage(sprite("green.png"), 50);
    ASSERT_NE(squeezed, nullptr);
    EXPECT_EQ(squeezed->getContentSize(), engine::Size(101, 5)) << "w + 1 wide";
    engine::Image* squeezedPixels = pixels(squeezed);
    expectColour(at(squeezedPixels, 25, 2), {0, 200, 0, 255}, "squeezed into the first 50 points");
    expectColour(at(squeezedPixels, 75, 2), {0, 0, 0, 0}, "the rest is clear");
}

TEST_F(PictureHelpersTest, PicturesSideBySideShareTheirBottomEdge) {
    kit_test::writeFlat(package, "red.png", 20, 20, {255, 0, 0, 255});
    kit_test::writeFlat(package, "blue.png", 40, 10, {0, 0, 255, 255});
    kit_test::writeFlat(package, "white.png", 10, 10, {255, 255, 255, 255});
    // In points the parts are 10 x 10, 20 x 5 and 5 x 5. The result is as wide as their sum, 35,
    // and as high as the tallest, 10.
    engine::Sprite* joined = addThreeImageToOne(sprite("red.png"), sprite("blue.png"), sprite("white.png"));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->getContentSize(), engine::Size(35, 10));
    engine::Image* image = pixels(joined);
    expectColour(at(image, 5, 2), {255, 0, 0, 255}, "a, full height");
    // The second part covers x 10 to 30 and only the lower 5 points, so the same column is blue at
    // depth 8 and clear at depth 1.
    expectColour(at(image, 15, 8), {0, 0, 255, 255}, "b at the bottom");
    expectColour(at(image, 15, 1), {0, 0, 0, 0}, "above the shorter b");
    expectColour(at(image, 32, 8), {255, 255, 255, 255}, "c after b");
    // A missing part makes the whole join fail with null.
    EXPECT_EQ(addTwoImageToOne(nullptr, sprite("red.png")), nullptr);
}

TEST_F(PictureHelpersTest, ASpriteAsAnImageKeepsItsOwnPlace) {
    kit_test::writeFlat(package, "red.png", 20, 20, {255, 0, 0, 255});
    engine::Sprite* red = sprite("red.png");
    // A position far from the origin: if it were used while drawing, the sprite would fall outside
    // its own 10 x 10 point image.
    red->setPosition(100, 50);
    engine::Image* image = converCCSpriteToImage(red);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 20);
    expectColour(at(image, 5, 5), {255, 0, 0, 255}, "drawn from (0, 0)");
    // Converting must leave the caller's sprite where it was, with its centre anchor intact.
    EXPECT_EQ(red->getPosition(), engine::Point(100, 50));
    EXPECT_EQ(red->getAnchorPoint(), engine::Point(0.5f, 0.5f));
}
