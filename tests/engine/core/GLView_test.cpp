/*
 * Checks how a view fits a fixed design area into frames of other shapes, and how points convert
 * between the two. A test builds its own view, gives it a frame size in pixels and usually a
 * design size in points, then reads back the scale, the viewport or converted points. The two
 * parameterized tests take their numbers from the tables that follow them. The plain tests cover a
 * view without a design size and a frame that changes after the design is set.
 */
#include "engine/core/GLView.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/base/Object.h"

namespace {

using engine::GLView;
using engine::Point;
using engine::Rect;
using engine::Size;

struct LetterBoxCase {
    const char* name;
    Size frame;
    Size design;
    float scale;
    Rect viewport;
};

void PrintTo(const LetterBoxCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterBoxTest : public ::testing::TestWithParam<LetterBoxCase> {};

TEST_P(LetterBoxTest, ShowsTheWholeDesignAreaCentred) {
    const LetterBoxCase& c = GetParam();
    // The handle holds a reference of its own, so the one from new is given back at once and the
    // view lives as long as the handle.
    engine::Retained<GLView> view(new GLView());
    view->release();
    view->setFrameSize(c.frame.width, c.frame.height);
    view->setDesignResolutionSize(c.design.width, c.design.height, engine::ResolutionPolicy::ShowAll);

    // Both axes share the smaller of the two ratios. A 1024x768 frame over a 320x480 design gives
    // 3.2 and 1.6, so the scale is 1.6, the viewport is 512 wide and the spare 512 pixels split
    // into 256 on either side.
    EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
    EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
    const Rect& vp = view->getViewPortRect();
    EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3);
    EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3);
    EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3);
    EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3);
    // Bars lie outside the design, so nothing of it is cropped and its origin stays at zero.
    EXPECT_EQ(view->getVisibleSize(), c.design);
    EXPECT_EQ(view->getVisibleOrigin(), Point(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LetterBoxTest,
    ::testing::Values(
        LetterBoxCase{"reference_phone", {640, 960}, {320, 480}, 2.0f, {0, 0, 640, 960}},
        LetterBoxCase{"tall_phone_classic_design", {720, 1280}, {320, 480}, 2.25f, {0, 100, 720, 1080}},
        LetterBoxCase{"tall_phone_tall_design", {720, 1280}, {320, 568}, 2.25f, {0, 1, 720, 1278}},
        LetterBoxCase{"tablet_bars_left_and_right",
                      {768, 1024},
                      {320, 480},
                      1024.0f / 480,
                      {42.6667f, 0, 682.6667f, 1024}},
        LetterBoxCase{"landscape_frame", {1024, 768}, {320, 480}, 1.6f, {256, 0, 512, 768}},
        LetterBoxCase{"exact_fit", {320, 480}, {320, 480}, 1.0f, {0, 0, 320, 480}}),
    [](const ::testing::TestParamInfo<LetterBoxCase>& info) { return std::string(info.param.name); });

struct PixelCase {
    Point pixel;   // frame pixels, y down
    Point design;  // design points, y up
};

void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << "(" << c.pixel.x << ", " << c.pixel.y << ")";
}

class PixelToDesignTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PixelToDesignTest, ConvertsThroughTheViewportBothWays) {
    engine::Retained<GLView> view(new GLView());
    view->release();
    // Scale is 720 / 320 = 2.25, so the design covers 1080 of the 1280 rows and leaves a bar of
    // 100 at top and bottom.
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(320, 480);
    const PixelCase& c = GetParam();
    Point design = view->convertToDesign(c.pixel);
    EXPECT_NEAR(design.x, c.design.x, 1e-3);
    EXPECT_NEAR(design.y, c.design.y, 1e-3);
    Point back = view->convertToFrame(c.design);
    EXPECT_NEAR(back.x, c.pixel.x, 1e-3);
    EXPECT_NEAR(back.y, c.pixel.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(TallPhone, PixelToDesignTest,
                         ::testing::Values(PixelCase{{360, 640}, {160, 240}},  // centre
                                           PixelCase{{0, 1180}, {0, 0}},       // bottom-left of the design
                                           PixelCase{{720, 100}, {320, 480}},  // top-right of the design
                                           PixelCase{{0, 0}, {0, 524.4444f}},  // in the top bar
                                           PixelCase{{0, 1280}, {0, -44.4444f}}));  // in the bottom bar

TEST(GLViewTest, WithoutDesignSizeTheFrameIsTheDesign) {
    engine::Retained<GLView> view(new GLView());
    view->release();
    view->setFrameSize(480, 800);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(480, 800));
    EXPECT_EQ(view->getViewPortRect(), Rect(0, 0, 480, 800));
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
}

TEST(GLViewTest, FrameChangeKeepsTheDesignAndRecomputesTheViewport) {
    engine::Retained<GLView> view(new GLView());
    view->release();
    // The design is set before the frame here, the reverse of the tests above; the viewport must
    // come out the same.
    view->setDesignResolutionSize(320, 480);
    view->setFrameSize(720, 1280);
    EXPECT_EQ(view->getViewPortRect(), Rect(0, 100, 720, 1080));
    view->setFrameSize(0, 100);  // refused
    // One zero side refuses the whole call, so the height of 100 is not taken either.
    EXPECT_EQ(view->getFrameSize(), Size(720, 1280));
}

}  // namespace
