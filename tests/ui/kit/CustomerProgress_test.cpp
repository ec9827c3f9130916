/*
 * Checks a progress bar in its two forms: one picture cut to the current fraction, and two caps
 * around a stretched middle. The pictures are generated into the test's package first, since the
 * bar loads them by name. The last test lays markers over the bar and then replaces them.
 */
#include "ui/kit/CustomerProgress.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScreenFixture.h"

namespace {

class CustomerProgressTest : public testing_support::ScreenFixture {
protected:
    // An opaque picture of `width` x `height` points in the test's package.
    void picture(const std::string& name, int width, int height) {
        // Two pixels per point each way and four bytes per pixel: a 200 x 10 point picture becomes
        // 400 x 20 pixels, or 32000 bytes.
        std::vector<uint8_t> rgba(static_cast<std::size_t>(width * 2 * height * 2 * 4), 200);
        const auto png = testing_support::makePngRgba(width * 2, height * 2, rgba);
        package.write(name, std::string(png.begin(), png.end()));
    }
};

}  // namespace

TEST_F(CustomerProgressTest, TheBarIsCutFromTheLeftToTheFractionKeptWithinZeroAndOne) {
    picture("bar.png", 200, 10);
    CustomerProgress* bar = CustomerProgress::create();
    ASSERT_TRUE(bar->initWithImageByName("bar.png", 200));
    EXPECT_EQ(bar->getBar()->getAnchorPoint(), engine::Point(0, 0));
    // Fractions out of range stand between valid ones, so each must be clamped without disturbing
    // the next: 1.5 gives the full 200 and -1 gives 0.
    const struct {
        float fraction;
        float width;
    } cases[] = {{0.5f, 100}, {0, 0}, {1.5f, 200}, {-1, 0}, {1, 200}, {0.25f, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        bar->setCurScale(c.fraction);
        // The texture rectangle and the node's size must shrink together. The origin stays at 0,
        // so it is the right end that goes.
        EXPECT_FLOAT_EQ(bar->getBar()->getTextureRect().size.width, c.width);
        EXPECT_FLOAT_EQ(bar->getBar()->getContentSize().width, c.width);
        EXPECT_FLOAT_EQ(bar->getBar()->getTextureRect().origin.x, 0);
        EXPECT_FLOAT_EQ(bar->getBar()->getContentSize().height, 10);
    }
}

TEST_F(CustomerProgressTest, AMissingPictureFailsTheBar) {
    CustomerProgress* bar = CustomerProgress::create();
    EXPECT_FALSE(bar->initWithImageByName("missing.png", 100));
}

TEST_F(CustomerProgressTest, TheThreePieceBarHidesAtZeroSqueezesItsCapsAndStretchesTheMiddle) {
    picture("cap.png", 10, 10);
    picture("middle.png", 20, 10);
    CustomerProgress* bar = CustomerProgress::create();
    ASSERT_TRUE(bar->initWithMiddleImage1("cap.png", "middle.png", 100));
    // Full: caps of 10 and a middle stretched to 80.
    EXPECT_FLOAT_EQ(bar->getBar()->getScaleX(), 4);
    bar->setCurScale(0);
    for (engine::Node* piece : bar->getChildren()) EXPECT_FALSE(piece->isVisible());
    bar->setCurScale(0.1f);  // half of the two caps' share: caps only, squeezed to half
    EXPECT_FALSE(bar->getBar()->isVisible());
    bar->setCurScale(0.6f);  // the middle shows (0.6 - 0.2) / 0.8 = half of its length
    EXPECT_TRUE(bar->getBar()->isVisible());
    // Half of the full middle length of 80 is 40, which is twice the 20 point picture.
    EXPECT_FLOAT_EQ(bar->getBar()->getScaleX(), 2);
}

TEST_F(CustomerProgressTest, MarkersReplaceTheEarlierOnesAtTheirFractionOfTheFullWidth) {
    picture("bar.png", 200, 10);
    picture("mark.png", 2, 10);
    engine::Texture2D* mark = engine::TextureCache::getInstance().addImage(
        engine::FileUtils::getInstance().fullPathForFilename("mark.png"));
    ASSERT_NE(mark, nullptr);
    // The marker is asked for by its frame name, so "mark" has to be in the cache before
    // addBiaoChiImage is called.
    engine::SpriteFrameCache::getInstance().addSpriteFrame(
        engine::SpriteFrame::createWithTexture(mark, engine::Rect(0, 0, 2, 10)), "mark");
    CustomerProgress* bar = CustomerProgress::create();
    ASSERT_TRUE(bar->initWithImageByName("bar.png", 200));
    engine::Array* numbers = engine::Array::create();
    numbers->addObject(engine::String::create("0.25"));
    numbers->addObject(engine::String::create("0.5"));
    bar->addBiaoChiImage("mark", numbers);
    ASSERT_EQ(bar->markerCount(), 2u);
    // One bar picture and two markers make three children. The last is the marker for 0.5, at 0.5
    // * 200 = 100.
    EXPECT_EQ(bar->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(bar->getChildren()[2]->getPositionX(), 100);

    numbers->removeObjectAtIndex(0);
    bar->addBiaoChiImage("mark", numbers);
    EXPECT_EQ(bar->markerCount(), 1u);
    EXPECT_EQ(bar->getChildrenCount(), 2u) << "the old markers left the bar";
    // The frame cache is a singleton, so "mark" would otherwise remain for later tests in the same
    // process.
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
}
