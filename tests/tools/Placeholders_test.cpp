/*
 * Runs the placeholder generator through the shell on a list of pictures and reads back what it
 * wrote with the engine's own image class. Each test writes the list into one temporary directory
 * and looks for images in a second, while the generator's messages go to a log beside the list.
 * Flat, drawn and banded pictures are checked by size and pixel, and faulty lists by exit status
 * and message. The last test looks at the built package instead of running the generator.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Image.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class PlaceholdersTest : public ::testing::Test {
protected:
    // Runs the generator over `list` (the text of placeholders.txt); its exit status.
    int run(const std::string& list) {
        source.write("placeholders.txt", list);
        // The log is kept in the source directory so that the output directory holds only what the
        // generator made. Standard error is redirected after standard output, so both reach the
        // log, and each run overwrites the previous one.
        const std::string command = std::string(RILO_MAKE_PLACEHOLDERS) + " " + source.path() + " " +
                                    output.path() + " > " + source.file("log.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code itself. A run ended by a signal gives
        // -1, which matches neither the 0 nor the 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Returns null when the file is missing or cannot be read. Otherwise the image belongs to the
    // autorelease pool, so the tests drain the pool only after their last use of it.
    engine::Image* image(const std::string& name) {
        engine::Image* read = new engine::Image();
        if (!read->initWithImageFile(output.file(name))) {
            delete read;
            return nullptr;
        }
        read->autorelease();
        return read;
    }
    testing_support::TempDir source;
    testing_support::TempDir output;
};

}  // namespace

TEST_F(PlaceholdersTest, FlatPicturesAndDrawnOnesAreWrittenAsPngOrJpegByName) {
    engine::markMainThread();
    source.write("mark.txt", "colour # FF000080\ncolour . 00000000\npixels\n#.\n.#\n");
    ASSERT_EQ(run("; a comment\n\nflat ui/box.jpg 6 4 102030FF\nflat ui/bar.png 3 2 00FF00FF\npicture "
                  "ui/mark.png mark.txt\n"),
              0)
        << source.read("log.txt");
    engine::Image* box = image("ui/box.jpg");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getWidth(), 6);
    EXPECT_EQ(box->getHeight(), 4);
    // A successful run must print nothing at all.
    EXPECT_EQ(source.read("log.txt"), "");
    EXPECT_EQ(output.read("ui/box.jpg").substr(0, 2), std::string("\xFF\xD8")) << "JPEG by its name";
    uint8_t rgba[4];
    box->pixelAt(2, 2, rgba);
    // JPEG is lossy, so the channels may be off by up to 3. The PNG pictures below are compared
    // exactly.
    EXPECT_NEAR(rgba[0], 0x10, 3);
    EXPECT_NEAR(rgba[2], 0x30, 3);
    engine::Image* bar = image("ui/bar.png");
    ASSERT_NE(bar, nullptr);
    bar->pixelAt(1, 1, rgba);
    EXPECT_EQ(rgba[1], 255);
    engine::Image* mark = image("ui/mark.png");
    ASSERT_NE(mark, nullptr);
    mark->pixelAt(0, 0, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 0x80);
    engine::AutoreleasePool::getInstance().drain();
}

TEST_F(PlaceholdersTest, BandsAreStackedFromTheTopOnePerColour) {
    engine::markMainThread();
    ASSERT_EQ(run("bands ui/seg.png 3 2 FF0000FF 00FF00FF 0000FFFF\n"), 0) << source.read("log.txt");
    engine::Image* bands = image("ui/seg.png");
    ASSERT_NE(bands, nullptr);
    EXPECT_EQ(bands->getWidth(), 3);
    EXPECT_EQ(bands->getHeight(), 6);
    // Three bands of height 2 make 6 rows, and row y belongs to colour y / 2: row 3 is in band 1,
    // so only green is 255.
    const int expectedChannel[] = {0, 0, 1, 1, 2, 2};
    for (int y = 0; y < 6; ++y) {
        uint8_t rgba[4];
        bands->pixelAt(2, y, rgba);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(rgba[channel], channel == expectedChannel[y] ? 255 : 0) << "row " << y;
    }
    engine::AutoreleasePool::getInstance().drain();
}

TEST_F(PlaceholdersTest, ABadLineStopsTheRunWithItsLineNumberBeforeAnythingIsWritten) {
    const struct {
        const char* list;
        const char* says;
    } cases[] = {
        {"flat a.png 4 4 FF0000FF\nflat b.png 0 4 FF0000FF\n", "placeholders.txt:2"},
        {"flat a.png 4 4 FF00\n", "RRGGBBAA"},
        {"flat ../a.png 4 4 FF0000FF\n", "bad output name"},
        {"flat /tmp/a.png 4 4 FF0000FF\n", "bad output name"},
        {"picture a.png missing.txt\n", "missing.txt"},
        {"circle a.png 4\n", "unknown kind"},
        {"bands a.png 4 2\n", "expected bands"},
        {"bands a.png 4 2 FF0000FF 00FF\n", "expected bands"},
        {"bands a.png 4 3000 FF0000FF 00FF00FF\n", "expected bands"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(run(c.list), 1);
        EXPECT_NE(source.read("log.txt").find(c.says), std::string::npos) << source.read("log.txt");
        EXPECT_FALSE(fs::exists(output.file("a.png")));
    }
}

TEST_F(PlaceholdersTest, ThePackageHasEveryPictureTheKitNames) {
    for (const char* name : {"ui/dialog/dialog_common.jpg", "ui/common/130X48_1.png",
                             "ui/common/130X48_2.png", "ui/common/216X48_1.png", "ui/achievement/a_unsel.png",
                             "ui/achievement/a_sel.png", "ui/guild/guildHD_bg1.png"})
        EXPECT_TRUE(fs::is_regular_file(std::string(RILO_TEST_PACKAGE_DIR) + "/" + name)) << name;
}
