/*
 * Checks that images decode to the expected pixels, that saving round-trips, and that bad input is
 * refused with a reason. The tests build small PNG and JPEG files in memory and pass them either
 * to decodeImage, which reports failure through an error string, or to the Image factories, which
 * return null and log the reason. PNG results are compared byte for byte, while JPEG is lossy and
 * is checked by size and by bounds on a few pixels. Tests that get Image objects back drain the
 * autorelease pool at the end.
 */
#include "engine/platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>

#include "tests/support/ImageFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testing_support::makeJpeg;
using testing_support::makePngRaw;
using testing_support::makePngRgba;

namespace {

// Top row red, green; bottom row blue, white.
const std::vector<uint8_t> kFourPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Red rises from 0 to 255 left to right and green does so top to bottom, with blue fixed at 128.
// Both sides must be at least 2, since the divisor is the side minus one. At width 16, x = 1 gives
// 255 / 15 = 17 and x = 15 gives 255.
std::vector<uint8_t> gradientRgb(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<uint8_t>(x * 255 / (width - 1)));
            rgb.push_back(static_cast<uint8_t>(y * 255 / (height - 1)));
            rgb.push_back(128);
        }
    return rgb;
}

TEST(Image, DecodesRgbaPngRowsTopFirst) {
    auto png = makePngRgba(2, 2, kFourPixels);
    ImagePixels pixels;
    std::string error;
    ASSERT_TRUE(decodeImage(png.data(), png.size(), ImageFormat::Auto, pixels, error)) << error;
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(pixels.height, 2);
    EXPECT_TRUE(pixels.hasAlpha);
    EXPECT_EQ(pixels.bytes, kFourPixels);
}

// One PNG layout and the 8-bit pixels it must turn into: three bytes per pixel without alpha, four
// with it.
struct ExpandCase {
    const char* name;
    int colorType;
    int bitDepth;
    // One value per channel, or a palette index, so two RGBA pixels need eight entries.
    std::vector<uint16_t> samples;  // 2 x 1 pixels
    std::vector<uint8_t> palette;
    // May be shorter than the palette; entries beyond its end are opaque. With {77} and two
    // colours, the first gets alpha 77 and the second 255.
    std::vector<uint8_t> paletteAlpha;
    bool hasAlpha;
    std::vector<uint8_t> expected;
};

// In the first row the indices {1, 0} pick the second palette triple and then the first, so 40,
// 50, 60 comes before 10, 20, 30. A 1-bit grey sample of 1 must widen to 255, not stay 1. The
// 16-bit samples come down to their high byte, as 0x1234 becomes 0x12.
TEST(Image, ExpandsPaletteGreyAndSixteenBitToEightBit) {
    const ExpandCase cases[] = {
        {"palette",
         PNG_COLOR_TYPE_PALETTE,
         8,
         {1, 0},
         {10, 20, 30, 40, 50, 60},
         {},
         false,
         {40, 50, 60, 10, 20, 30}},
        {"palette with tRNS",
         PNG_COLOR_TYPE_PALETTE,
         4,
         {0, 1},
         {1, 2, 3, 4, 5, 6},
         {77},
         true,
         {1, 2, 3, 77, 4, 5, 6, 255}},
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, {1, 0}, {}, {}, false, {255, 255, 255, 0, 0, 0}},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, {7, 200}, {}, {}, false, {7, 7, 7, 200, 200, 200}},
        {"grey alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {9, 100, 50, 255},
         {},
         {},
         true,
         {9, 9, 9, 100, 50, 50, 50, 255}},
        {"rgb 16-bit",
         PNG_COLOR_TYPE_RGB,
         16,
         {0xFFFF, 0x8000, 0x0000, 0x1234, 0x5678, 0x9ABC},
         {},
         {},
         false,
         {255, 128, 0, 0x12, 0x56, 0x9A}},
        {"rgba 16-bit",
         PNG_COLOR_TYPE_RGB_ALPHA,
         16,
         {0xFF00, 0, 0, 0x8000, 0, 0xFF00, 0, 0xFFFF},
         {},
         {},
         true,
         {255, 0, 0, 128, 0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto png = makePngRaw(2, 1, c.colorType, c.bitDepth, c.samples, c.palette, c.paletteAlpha);
        ImagePixels pixels;
        std::string error;
        ASSERT_TRUE(decodeImage(png.data(), png.size(), ImageFormat::Png, pixels, error)) << error;
        EXPECT_EQ(pixels.hasAlpha, c.hasAlpha);
        EXPECT_EQ(pixels.bytes, c.expected);
    }
}

TEST(Image, DecodesJpegAsRgb) {
    auto rgb = gradientRgb(16, 8);
    auto jpeg = makeJpeg(16, 8, rgb, 100);
    auto* image = Image::createWithImageData(jpeg.data(), jpeg.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 16);
    EXPECT_EQ(image->getHeight(), 8);
    EXPECT_FALSE(image->hasAlpha());
    // 16 x 8 pixels at three bytes each is 384, so rows carry no padding.
    ASSERT_EQ(image->getDataLength(), rgb.size());
    // Lossy, but the gradient survives: left column dark red, right column bright red.
    uint8_t left[4], right[4];
    image->pixelAt(0, 0, left);
    image->pixelAt(15, 7, right);
    // The source values at these two corners are 0 and 255; the margin of 30 leaves room for
    // compression loss.
    EXPECT_LT(left[0], 30);
    EXPECT_GT(right[0], 225);
    EXPECT_GT(right[1], 225);
    // The image was never released by hand, so this is what frees it; the pointer must not be used
    // afterwards.
    AutoreleasePool::getInstance().drain();
}

// Each scan is a pass over the whole image, so a file may hold only so many; the standard progression
// and a script of exactly the limit still decode to the same picture as the baseline file.
TEST(Image, ProgressiveJpegsPastTheScanLimitAreRefused) {
    const auto rgb = gradientRgb(16, 8);
    ImagePixels baseline;
    std::string error;
    auto plain = makeJpeg(16, 8, rgb);
    ASSERT_TRUE(decodeImage(plain.data(), plain.size(), ImageFormat::Jpeg, baseline, error)) << error;
    for (int scans : {0, kMaxJpegScans}) {
        SCOPED_TRACE(scans);
        auto jpeg = testing_support::makeProgressiveJpeg(16, 8, rgb, scans);
        ImagePixels pixels;
        ASSERT_TRUE(decodeImage(jpeg.data(), jpeg.size(), ImageFormat::Auto, pixels, error)) << error;
        EXPECT_EQ(pixels.width, 16);
        // Only the size and one corner are compared, as the two encodings need not give identical
        // bytes.
        ASSERT_EQ(pixels.bytes.size(), baseline.bytes.size());
        uint8_t corner[4];
        Image* image = Image::createWithPixels(pixels);
        ASSERT_NE(image, nullptr);
        image->pixelAt(15, 7, corner);
        EXPECT_GT(corner[0], 225);
    }

    // One scan more than the largest script accepted above, so both sides of the limit are
    // covered.
    auto tooMany = testing_support::makeProgressiveJpeg(16, 8, rgb, kMaxJpegScans + 1);
    ImagePixels pixels;
    EXPECT_FALSE(decodeImage(tooMany.data(), tooMany.size(), ImageFormat::Auto, pixels, error));
    EXPECT_EQ(error, "more than " + std::to_string(kMaxJpegScans) + " scans");
    // A refused file must leave no partly decoded picture in the output.
    EXPECT_TRUE(pixels.bytes.empty());
    testing_support::LogCapture log;
    // The same file through the factory shows that the decoder's reason also ends up in the log.
    EXPECT_EQ(Image::createWithImageData(tooMany.data(), tooMany.size()), nullptr);
    EXPECT_TRUE(log.mentions("image: cannot decode: more than"));
    AutoreleasePool::getInstance().drain();
}

// Every strict prefix of a valid file, and corrupt or unsupported data, fail with a reason.
TEST(Image, RejectsTruncatedCorruptAndUnsupportedData) {
    auto png = makePngRgba(2, 2, kFourPixels);
    auto jpeg = makeJpeg(16, 8, gradientRgb(16, 8));
    struct Named {
        std::string name;
        std::vector<uint8_t> bytes;
        ImageFormat format;
    };
    // The order at the end matters: the checks after the loop take the text entry as the last one
    // and the tiff entry as the third from the end, so new inputs belong before those.
    std::vector<Named> inputs;
    // Starts at 0, so empty input is covered, and stops one byte short of the whole file.
    for (size_t n = 0; n < png.size(); ++n)
        inputs.push_back(
            {"png prefix " + std::to_string(n), {png.begin(), png.begin() + n}, ImageFormat::Auto});
    for (size_t n = 0; n < jpeg.size(); ++n)
        inputs.push_back(
            {"jpeg prefix " + std::to_string(n), {jpeg.begin(), jpeg.begin() + n}, ImageFormat::Auto});
    auto badCrc = png;
    // The CRC follows the 8-byte signature, 4-byte length, 4-byte type and 13 data bytes: 8 + 4 +
    // 4 + 13 = 29.
    badCrc[29] ^= 0xFF;  // IHDR's CRC
    inputs.push_back({"png with a bad CRC", badCrc, ImageFormat::Auto});
    auto hugePng = makePngRaw(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
    // IHDR width 1 -> 100000 (and the CRC fixed) must be refused before any allocation.
    hugePng[16] = 0x00, hugePng[17] = 0x01, hugePng[18] = 0x86, hugePng[19] = 0xA0;
    // A PNG chunk's CRC covers its type and data but not its length, hence 4 + 13 = 17 bytes from
    // offset 12. Without a correct CRC the file would be refused for that and the width would go
    // untested.
    uint32_t crc = static_cast<uint32_t>(crc32(0, hugePng.data() + 12, 17));
    // PNG stores the CRC with its highest byte first.
    hugePng[29] = crc >> 24, hugePng[30] = (crc >> 16) & 0xFF, hugePng[31] = (crc >> 8) & 0xFF,
    hugePng[32] = crc & 0xFF;
    inputs.push_back({"png of 100000 pixels across", hugePng, ImageFormat::Auto});
    auto garbledJpeg = jpeg;
    // The last two bytes, the end-of-image marker, are kept, so the file still ends properly and
    // only its contents are bad.
    for (size_t i = jpeg.size() / 2; i < jpeg.size() - 2; ++i) garbledJpeg[i] = 0xFF;
    inputs.push_back({"jpeg with garbled scan data", garbledJpeg, ImageFormat::Auto});
    // A format given by the caller is binding; the decoder must not fall back to what the bytes
    // look like.
    inputs.push_back({"png said to be jpeg", png, ImageFormat::Jpeg});
    inputs.push_back({"tiff", {'I', 'I', 42, 0, 8, 0, 0, 0}, ImageFormat::Auto});
    inputs.push_back({"webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, ImageFormat::Auto});
    inputs.push_back({"text", {'h', 'e', 'l', 'l', 'o'}, ImageFormat::Auto});

    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        // A fresh capture for each input, so a message from an earlier one cannot satisfy the
        // check.
        testing_support::LogCapture log;
        Image* image = Image::createWithImageData(input.bytes.data(), input.bytes.size(), input.format);
        EXPECT_EQ(image, nullptr);
        EXPECT_TRUE(log.mentions("image: cannot decode"));
    }
    ImagePixels pixels;
    std::string error;
    // The last input is the five letters of "hello".
    EXPECT_FALSE(decodeImage(inputs.back().bytes.data(), 5, ImageFormat::Auto, pixels, error));
    EXPECT_EQ(error, "unsupported image format");
    const auto& tiff = inputs[inputs.size() - 3].bytes;
    EXPECT_FALSE(decodeImage(tiff.data(), tiff.size(), ImageFormat::Auto, pixels, error));
    EXPECT_EQ(error, "unsupported image format");
}

TEST(Image, SavesPngThatDecodesToTheSameBytes) {
    testing_support::TempDir dir;
    // The fields are width, height, alpha flag and bytes.
    auto* image = Image::createWithPixels({2, 2, true, kFourPixels});
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->saveToFile(dir.file("four.png")));
    auto* again = Image::createWithImageFile(dir.file("four.png"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixels().bytes, kFourPixels);

    // An RGB image is saved with opaque alpha.
    auto* rgb = Image::createWithPixels({1, 1, false, {1, 2, 3}});
    ASSERT_TRUE(rgb->saveToFile(dir.file("rgb.png")));
    auto* rgbAgain = Image::createWithImageFile(dir.file("rgb.png"));
    ASSERT_NE(rgbAgain, nullptr);
    // The pixel 1, 2, 3 gains a fourth byte of 255, so a saved RGB image does not come back in its
    // original three-byte layout.
    EXPECT_EQ(rgbAgain->pixels().bytes, (std::vector<uint8_t>{1, 2, 3, 255}));
    AutoreleasePool::getInstance().drain();
}

TEST(Image, FailedSaveKeepsTheOldFile) {
    testing_support::TempDir dir;
    dir.write("keep.png", "old");
    testing_support::LogCapture log;
    // A width of 0 cannot be saved, and the refusal must come without touching the file already
    // there.
    EXPECT_FALSE(savePngFile(dir.file("keep.png"), kFourPixels.data(), 0, 2));
    EXPECT_EQ(dir.read("keep.png"), "old");
    // Here the size is valid but the parent directory does not exist, so it is the writing that
    // fails.
    EXPECT_FALSE(savePngFile(dir.file("missing/dir/x.png"), kFourPixels.data(), 2, 2));
    EXPECT_TRUE(log.mentions("cannot write"));
}

TEST(Image, MissingFileIsNullWithThePathInTheLog) {
    testing_support::LogCapture log;
    EXPECT_EQ(Image::createWithImageFile("/nonexistent/ball.png"), nullptr);
    EXPECT_TRUE(log.mentions("/nonexistent/ball.png"));
}

TEST(Image, RawPixelsOfTheWrongLengthAreRefused) {
    testing_support::LogCapture log;
    // 2 x 2 pixels with alpha need 16 bytes, and only three are given.
    EXPECT_EQ(Image::createWithPixels({2, 2, true, {1, 2, 3}}), nullptr);
    // Zero width needs zero bytes, so the length does match here; the empty side alone is the
    // reason to refuse.
    EXPECT_EQ(Image::createWithPixels({0, 2, true, {}}), nullptr);
}

}  // namespace
