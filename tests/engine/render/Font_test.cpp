/*
 * Checks how font names resolve to files, how text is measured, wrapped and drawn, and how UTF-8
 * is decoded. Most tests build a TextStyle with style(), hand it to the shared FontLibrary and
 * compare measured sizes or the line count of a rendering. Box widths for the wrapping cases are
 * measured with the same font, so they do not depend on exact glyph metrics. Two tests work as a
 * pair: one starts this program again with the other as its sole test and compares both
 * measurements.
 */
#include "engine/render/Font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

using FontLibraryTest = testing_support::EngineFixture;

const char* const kFixedText = "The quick brown fox jumps over the lazy dog, 错误提示 and 12345 more words.";

TextStyle style(const char* font, float size, Size dimensions = Size()) {
    TextStyle s;
    s.fontName = font;
    s.fontSize = size;
    s.dimensions = dimensions;
    return s;
}

// A failed rendering is reported here but does not stop the caller, which then compares whatever
// lineCount holds.
int lineCount(const std::string& text, const TextStyle& s) {
    RenderedText rendered;
    EXPECT_TRUE(FontLibrary::getInstance().renderText(text, s, rendered));
    return rendered.lineCount;
}

TEST_F(FontLibraryTest, NamesResolveToTheDocumentedFiles) {
    FontLibrary& fonts = FontLibrary::getInstance();
    EXPECT_TRUE(fonts.checkMappedFonts());
    const std::array<std::pair<const char*, const char*>, 5> expected = {{
        {"Arial", "/liberation2/LiberationSans-Regular.ttf"},
        {"Arial-BoldMT", "/liberation2/LiberationSans-Bold.ttf"},
        {"fonts/ErasBoldITC.ttf", "/dejavu/DejaVuSans-Bold.ttf"},
        {"fonts/HATTEN.ttf", "/dejavu/DejaVuSansCondensed-Bold.ttf"},
        {"宋体", "/wqy/wqy-microhei.ttc"},
    }};
    for (const auto& [name, file] : expected) {
        std::string path = fonts.resolveFontFile(name);
        SCOPED_TRACE(name);
        // The subtraction below is unsigned: for a path shorter than the expected ending it would
        // wrap around and make substr throw.
        ASSERT_GE(path.size(), std::string(file).size());
        EXPECT_EQ(path.substr(path.size() - std::string(file).size()), file);
    }
    testing_support::LogCapture log;
    // An unknown name is not a failure: it gets Arial's file, and the log names the font that was
    // asked for.
    EXPECT_EQ(fonts.resolveFontFile("Comic Something"), fonts.resolveFontFile("Arial"));
    EXPECT_TRUE(log.mentions("unknown font \"Comic Something\""));
}

// Runs in a second process started by the test below; prints what it measured.
TEST_F(FontLibraryTest, MeasurementPrinterForASecondProcess) {
    if (!std::getenv("RILO_PRINT_MEASUREMENT")) GTEST_SKIP() << "helper of SameMeasurementInTwoProcesses";
    // Text, style and box must match those in the test below, or the two processes would measure
    // different things.
    Size size = FontLibrary::getInstance().measureText(kFixedText, style("Arial", 12, Size(240, 0)));
    std::printf("MEASURED %.4f %.4f\n", static_cast<double>(size.width), static_cast<double>(size.height));
}

TEST_F(FontLibraryTest, SameMeasurementInTwoProcesses) {
    // /proc/<pid>/exe leads to this running program. The pid is spelled out because "self" would
    // be resolved inside the shell that popen starts and would name the shell.
    std::string command =
        "RILO_PRINT_MEASUREMENT=1 /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=FontLibraryTest.MeasurementPrinterForASecondProcess 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    char line[256];
    double width = -1, height = -1;
    while (std::fgets(line, sizeof line, child))
        if (std::sscanf(line, "MEASURED %lf %lf", &width, &height) == 2) break;
    // Reading to the end lets the child finish writing before pclose closes the pipe and waits for
    // it.
    while (std::fgets(line, sizeof line, child)) {
    }
    pclose(child);
    Size here = FontLibrary::getInstance().measureText(kFixedText, style("Arial", 12, Size(240, 0)));
    // The height keeps its starting value of -1 when no output line matched, for instance because
    // the child did not start.
    ASSERT_GT(height, 0) << "the second process printed no measurement";
    EXPECT_NEAR(here.width, width, 1e-4);
    EXPECT_NEAR(here.height, height, 1e-4);
    // A fixed box width is returned as given, while the height, passed as 0, is measured. The line
    // count below shows that the text really wraps, so line breaking is part of the comparison.
    EXPECT_EQ(here.width, 240);
    EXPECT_GT(lineCount(kFixedText, style("Arial", 12, Size(240, 0))), 1);
}

TEST_F(FontLibraryTest, LineHeightsAndEmptyText) {
    FontLibrary& fonts = FontLibrary::getInstance();
    for (const char* font : {"Arial", "fonts/HATTEN.ttf", "宋体"}) {
        SCOPED_TRACE(font);
        Size one = fonts.measureText("Ag", style(font, 12));
        Size three = fonts.measureText("Ag\nb\nc", style(font, 12));
        EXPECT_GT(one.height, 0);
        EXPECT_EQ(three.height, 3 * one.height);
        // Whole pixels at content scale 2.
        EXPECT_EQ(one.height * 2, std::floor(one.height * 2));
    }
    EXPECT_EQ(fonts.measureText("", style("Arial", 12)), Size(0, 0));
    EXPECT_EQ(fonts.measureText("x", style("Arial", 12, Size(100, 50))), Size(100, 50));
    float small = fonts.measureText("Hello", style("Arial", 12)).width;
    float between = fonts.measureText("Hello", style("Arial", 12.5f)).width;
    float large = fonts.measureText("Hello", style("Arial", 13)).width;
    // Size 12.5 may round to either neighbour, hence the non-strict comparisons above; 12 and 13
    // themselves must differ.
    EXPECT_LE(small, between);
    EXPECT_LE(between, large);
    EXPECT_LT(small, large);
}

TEST_F(FontLibraryTest, WrapsAtSpacesBetweenCjkAndInsideLongWords) {
    FontLibrary& fonts = FontLibrary::getInstance();
    auto width = [&](const char* text) { return fonts.measureText(text, style("Arial", 12)).width; };
    struct Case {
        const char* text;
        float boxWidth;
        int lines;
    };
    // In the fourth case the lines are "alpha beta" and "gamma". Sixteen letters in a box four
    // letters wide give 16 / 4 = 4 lines, and the empty line between two newlines counts, which
    // makes 3.
    const Case cases[] = {
        {"alpha beta", 0, 1},                          // width 0: never wraps
        {"alpha beta", width("alpha beta"), 1},        // fits exactly
        {"alpha beta", width("alpha beta") - 1, 2},    // breaks at the space
        {"alpha beta gamma", width("alpha beta"), 2},  // the last space that fits
        {"错误提示错误提示", width("错误提示"), 2},    // CJK breaks anywhere
        {"aaaaaaaaaaaaaaaa", width("aaaa"), 4},        // a word wider than the box breaks inside
        {"a\n\nb", 0, 3},                              // "\n" always breaks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " in " << c.boxWidth);
        EXPECT_EQ(lineCount(c.text, style("Arial", 12, Size(c.boxWidth, 0))), c.lines);
    }
}

TEST_F(FontLibraryTest, ChineseTextDrawsGlyphsThroughTheFallbackFont) {
    RenderedText rendered;
    ASSERT_TRUE(FontLibrary::getInstance().renderText("错误提示", style("Arial", 12), rendered));
    ASSERT_GT(rendered.width, 0);
    ASSERT_EQ(rendered.alpha.size(), static_cast<size_t>(rendered.width * rendered.height));
    // Four glyphs, each with solid strokes in its quarter of the line.
    for (int glyph = 0; glyph < 4; ++glyph) {
        int solid = 0;
        for (int y = 0; y < rendered.height; ++y)
            for (int x = glyph * rendered.width / 4; x < (glyph + 1) * rendered.width / 4; ++x)
                solid += rendered.alpha[static_cast<size_t>(y) * rendered.width + x] > 200;
        EXPECT_GT(solid, 10) << "glyph " << glyph;
    }
}

TEST_F(FontLibraryTest, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::u32string chars;
    };
    // An ill-formed sequence here gives one U+FFFD, not one per byte. In the first case E9
    // announces two more bytes, but "z" is not a continuation byte, so it is kept as a character
    // of its own.
    const Case cases[] = {
        {"a\xe9z", U"a\uFFFDz"},                // lone Latin-1 byte
        {"\xe9\x94", U"\uFFFD"},                // truncated three-byte sequence
        {"\xc0\xaf", U"\uFFFD"},                // overlong
        {"\xed\xa0\x80", U"\uFFFD"},            // surrogate
        {"\xf4\x90\x80\x80", U"\uFFFD"},        // above U+10FFFF
        {"\xe9\x94\x99\xe8\xaf\xaf", U"错误"},  // valid
    };
    for (const auto& c : cases) {
        auto chars = FontLibrary::decodeUtf8(c.bytes);
        EXPECT_EQ(std::u32string(chars.begin(), chars.end()), c.chars);
    }
    RenderedText rendered;
    EXPECT_TRUE(FontLibrary::getInstance().renderText("bad \xff byte", style("Arial", 12), rendered));
    EXPECT_GT(rendered.width, 0);
}

}  // namespace
