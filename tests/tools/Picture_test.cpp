// The picture sources the package's generated images are drawn from.
#include "tools/picture/Picture.h"

#include <gtest/gtest.h>

namespace {

// Copies the four channels, in red, green, blue, alpha order, into a vector so that a whole pixel
// can be compared and printed at once.
std::vector<uint8_t> px(const picture::Canvas& c, int x, int y) {
    const uint8_t* p = c.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(PictureSource, ScaledRowsBecomePixels) {
    picture::Canvas canvas;
    std::string error;
    ASSERT_TRUE(picture::parsePicture(
        picture::sourceLines("; two by one\ncolour r ff000080\ncolour . 00000000\nscale 2\npixels\nr.\n"),
        "inline", canvas, error))
        << error;
    // Two characters in one row at scale 2 give 4 by 2 pixels. Pixel (1, 1) still lies in the
    // block of "r", and x = 2 is the first column of the "."; alpha 80 in hex is 128.
    EXPECT_EQ(canvas.width, 4);
    EXPECT_EQ(canvas.height, 2);
    EXPECT_EQ(px(canvas, 1, 1), (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(px(canvas, 2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(PictureSource, TurnsKeepEveryPixel) {
    picture::Canvas canvas;
    std::string error;
    // r g
    // b w
    ASSERT_TRUE(picture::parsePicture(picture::sourceLines("colour r ff0000ff\ncolour g 00ff00ff\n"
                                                           "colour b 0000ffff\ncolour w ffffffff\n"
                                                           "pixels\nrg\nbw\n"),
                                      "inline", canvas, error));
    picture::Canvas cw = canvas.turnedClockwise();
    EXPECT_EQ(px(cw, 0, 0), px(canvas, 0, 1));  // blue comes to the top left
    picture::Canvas ccw = canvas.turnedCounterClockwise();
    EXPECT_EQ(px(ccw, 0, 0), px(canvas, 1, 0));  // green comes to the top left
    // A half turn brings the opposite corner, white at (1, 1), to the top left. Four different
    // colours make each wrong turn visible.
    picture::Canvas half = canvas.turnedHalf();
    EXPECT_EQ(px(half, 0, 0), px(canvas, 1, 1));
    // A turn and its opposite must cancel out, so green is back at the top right.
    EXPECT_EQ(px(cw.turnedCounterClockwise(), 1, 0), px(canvas, 1, 0));
}

TEST(PictureSource, BadSourcesNameTheirFault) {
    // Each source is paired with a part of its message. A scale of 40 is refused like an
    // unreadable line, and rows must have equal lengths.
    const std::pair<const char*, const char*> cases[] = {
        {"colour r ff00\npixels\nr\n", "cannot read"},
        {"colour r ff0000ff\npixels\n", "no pixels"},
        {"colour r ff0000ff\npixels\nrr\nr\n", "different lengths"},
        {"colour r ff0000ff\npixels\nrx\n", "unknown colour 'x'"},
        {"scale 40\npixels\nr\n", "cannot read"},
        {"colour r zz0000ff\npixels\nr\n", "cannot read"},
    };
    for (const auto& [text, fault] : cases) {
        picture::Canvas canvas;
        std::string error;
        EXPECT_FALSE(picture::parsePicture(picture::sourceLines(text), "src", canvas, error)) << text;
        EXPECT_NE(error.find(fault), std::string::npos) << error;
        // The message must start with the name passed to parsePicture, so that a fault can be
        // traced to its source.
        EXPECT_EQ(error.rfind("src:", 0), 0u) << error;
    }
}

}  // namespace
