/*
 * Checks the start-up screen while loading runs: its labels, the turning tips, the blocking of
 * touches to what lies below and the pixels it draws. The fixture supplies the running game, and
 * two subclasses change its files or settings in prepare(), to hold the loading up or to choose
 * another language. The pixel test goes through a saved screenshot, whose points are compared with
 * flat reference colours by near().
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/GameData.h"
#include "engine/core/Director.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Label.h"
#include "screens/front/startup/InitViewController.h"
#include "tests/screens/front/startup/StartupFixture.h"
#include "tests/support/TouchInjector.h"
#include "ui/movieclip/QFXMovieClipInstance.h"
#include "util/I18nManager.h"
#include "util/ScreenImage.h"

namespace {

using startup_test::StartupFixture;

struct Rgb {
    int r, g, b;
};

Rgb pixel(const engine::Image* image, int x, int y) {
    uint8_t rgba[4];
    image->pixelAt(x, y, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

// A difference of 10 per channel still counts as equal: 0x28 (40) matches 30 to 50. The reference
// colours below lie further apart than that, so a point matches at most one of them.
bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 10 && std::abs(a.g - b.g) <= 10 && std::abs(a.b - b.b) <= 10;
}

// The flat colours of the package's loading pictures.
const Rgb kBackground{0x28, 0x3C, 0x78};
const Rgb kBody{0x32, 0xDC, 0x64};
const Rgb kBack{0xC8, 0x32, 0x32};
const Rgb kTipBack{0x1E, 0x1E, 0x1E};

using LoadingScreen = StartupFixture;

// The definition is missing, so the screen stays up while the tips turn.
class StalledLoading : public StartupFixture {
protected:
    void prepare() override { std::remove(data.file("quastel_en.plist").c_str()); }
};

TEST_F(StalledLoading, TipsTurnEveryFiveSecondsFromTheSecondEntry) {
    InitViewController* start = screen();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->getTipLabel(), nullptr);
    EXPECT_EQ(start->getTipLabel()->getFontSize(), 12.0f);
    EXPECT_EQ(start->getStatusLabel()->getString(), "Server packs request");
    EXPECT_EQ(start->getTipLabel()->getString(), InitViewController::kTips[1]);
    ASSERT_NE(start->getLoadingClip(), nullptr) << "the tools package's loading clip";
    EXPECT_EQ(start->getLoadingClip()->getScale(), 0.5f);
    EXPECT_EQ(start->getStatusLabel()->getFontSize(), 12.0f) << "language 0";
    EXPECT_EQ(start->getStatusLabel()->getColor(), engine::Color3B(159, 77, 40));
    // 299 + 2 frames put the change on frame 300 or 301, which is five seconds at 60 frames a
    // second.
    frames(299);
    // The same screen must still be up, as start is used again below.
    ASSERT_EQ(screen(), start);
    EXPECT_EQ(start->getTipLabel()->getString(), InitViewController::kTips[1]);
    frames(2);
    EXPECT_EQ(start->getTipLabel()->getString(), InitViewController::kTips[2]);
}

TEST_F(LoadingScreen, ATapDuringLoadingReachesNothingBelow) {
    testing_support::TouchCatcher* catcher = testing_support::TouchCatcher::create();
    mainScene()->addChild(catcher, -10);
    ASSERT_NE(screen(), nullptr);
    tap(160, 240);
    tap(20, 20);
    EXPECT_EQ(catcher->began, 0);
}

TEST_F(LoadingScreen, TheScreenshotInTheResourceWaitShowsBackgroundBarAndTip) {
    ASSERT_TRUE(runUntil([this] { return screen() && screen()->getState() == 10; }));
    // One more frame runs and the state is asserted again, because the picture has to come from
    // the resource wait itself.
    frames(1);
    ASSERT_EQ(screen()->getState(), 10);
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    const std::string path =
        saveScreenImage(engine::Rect(0, 0, size.width, size.height), "loading.png", true);
    ASSERT_FALSE(path.empty());
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    // Whole pixels per point: an image 640 wide over 320 points gives 2. An image narrower than
    // the window would give 0, which the next check stops.
    const int scale = image->getWidth() / static_cast<int>(size.width);
    ASSERT_GE(scale, 1);
    // A design point (origin bottom left) in the image (origin top left).
    auto at = [&](float x, float y) {
        // With a height of 480 and a scale of 2, y 479 lands in pixel row 2. A y of 0 would give
        // row 960, just past the last one.
        return pixel(image, static_cast<int>(x * scale), static_cast<int>((size.height - y) * scale));
    };
    EXPECT_TRUE(near(at(1, size.height - 1), kBackground));
    EXPECT_TRUE(near(at(1, 1), kBackground));
    // The bar: 250 points wide from x 35 at y 95, filled to 2 / 5 (to x 135).
    EXPECT_TRUE(near(at(40, 95), kBody));
    EXPECT_TRUE(near(at(130, 95), kBody));
    EXPECT_TRUE(near(at(140, 95), kBack));
    EXPECT_TRUE(near(at(280, 95), kBack));
    // The tip label over its back: some pixels unlike the back.
    int lit = 0, back = 0;
    // Half-point steps give 56 x 392 = 21952 samples. Those neither near the back nor bright, such
    // as blended letter edges, count for neither total.
    for (float y = 46; y < 74; y += 0.5f) {
        for (float x = 62; x < 258; x += 0.5f) {
            const Rgb p = at(x, y);
            if (near(p, kTipBack))
                ++back;
            else if (p.r > 120 && p.g > 90)
                ++lit;
        }
    }
    EXPECT_GT(back, 1000);
    EXPECT_GT(lit, 20);
}

class LoadingScreenInLanguage3 : public StartupFixture {
protected:
    void prepare() override {
        engine::UserDefault::getInstance().setIntegerForKey(orn::I18nManager::kLanguageSetting, 3);
    }
};

TEST_F(LoadingScreenInLanguage3, TheStatusLabelIsSize14) {
    ASSERT_NE(screen(), nullptr);
    // Without this check, a setting that was not picked up would show only as a wrong font size.
    ASSERT_EQ(orn::I18nManager::instance()->getCurLanguage(), 3);
    EXPECT_EQ(screen()->getStatusLabel()->getFontSize(), 14.0f);
}

}  // namespace
