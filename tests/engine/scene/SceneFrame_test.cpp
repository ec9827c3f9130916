// Whole frames through Director::step (letter-box, draw-call counts, batches), bitmap-font
// drawing, the memory purge and the label queries of the test harness.
#include <gtest/gtest.h>

#include "engine/core/GLView.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/SceneQuery.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// Builds small scenes out of tiny PNGs written at run time, then compares framebuffer pixels,
// draw-call counts, cache contents or label readings with exact expected values. Tests that read
// the framebuffer fix the frame and design size before stepping, because their pixel coordinates
// follow from both. The scene, director, log and temporary directory come from the shared render
// fixture, while the two caches are process-wide singletons. Pictures use flat, fully opaque
// colours, so a pixel tells by itself which node drew it.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kClear{0, 0, 0, 0};

class SceneFrame : public testing_support::RenderFixture {
protected:
    // The base set-up runs first because director() is used right after it. With content scale 1 a
    // texture pixel is one design point, so a 1 x 1 picture covers exactly one point in these
    // tests.
    void SetUp() override {
        RenderFixture::SetUp();
        director()->setContentScaleFactor(1);
    }
    // Frame and design of the same small size, so design points are frame pixels.
    void useFrame(int width, int height) {
        // ASSERT macros return from the enclosing function without a value, so this helper has to
        // stay void.
        ASSERT_TRUE(testing_support::ensureGlContext(width, height));
        director()->getOpenGLView()->setFrameSize(float(width), float(height));
        director()->getOpenGLView()->setDesignResolutionSize(float(width), float(height));
    }
};

TEST_F(SceneFrame, StepClearsTheBarsAndDrawsTheDesignAreaIntoTheLetterBox) {
    // A 16 x 24 design on a 48 x 48 frame: scale 2, a 32 x 48 viewport with 8-pixel bars.
    ASSERT_TRUE(testing_support::ensureGlContext(48, 48));
    // 48 / 16 = 3 and 48 / 24 = 2; the smaller factor is used so the whole design fits. The width
    // becomes 16 * 2 = 32, and the remaining 16 pixels split into two bars of 8.
    director()->getOpenGLView()->setFrameSize(48, 48);
    director()->getOpenGLView()->setDesignResolutionSize(16, 24);
    ASSERT_EQ(director()->getOpenGLView()->getViewPortRect(), Rect(8, 0, 32, 48));
    scene()->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Sprite* lowerLeft = Sprite::create(writePng("blue.png", 1, 1, {0, 0, 255, 255}));
    Sprite* upperRight = Sprite::create(writePng("green.png", 1, 1, {0, 255, 0, 255}));
    ASSERT_TRUE(lowerLeft && upperRight);
    // Sprites are placed by their centre, so a 1 x 1 sprite at 0.5 fills the design cell from 0 to
    // 1.
    lowerLeft->setPosition(0.5f, 0.5f);
    // Fills the last cell, x 15 to 16 and y 23 to 24. On the frame that is x = 8 + 15 * 2 = 38 and
    // 39, in the two top rows.
    upperRight->setPosition(15.5f, 23.5f);
    scene()->addChild(lowerLeft);
    scene()->addChild(upperRight);
    // A colour that no node draws is put in first, so black bars can only come from the step
    // clearing them.
    testing_support::clearFramebuffer(Rgba{9, 9, 9, 9});

    step();
    // One call for the colour layer and one for each of the two sprites, which have different
    // textures.
    EXPECT_EQ(director()->getDrawCallCount(), 3u);
    auto frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 48);
    // Columns 0 and 7 are the edges of the left bar, 40 and 47 those of the right one; the
    // viewport covers 8 to 39. Checking the edges catches a viewport that is off by one pixel.
    for (int y : {0, 24, 47}) {
        EXPECT_EQ(frame.at(0, y), kBlack) << "left bar, row " << y;
        EXPECT_EQ(frame.at(7, y), kBlack) << "left bar, row " << y;
        EXPECT_EQ(frame.at(40, y), kBlack) << "right bar, row " << y;
        EXPECT_EQ(frame.at(47, y), kBlack) << "right bar, row " << y;
    }
    EXPECT_EQ(frame.at(20, 24), kRed);
    // One design point is two pixels; rows are read top first.
    for (int dx : {0, 1})
        for (int dy : {0, 1}) {
            // Row 0 is the top, so the lowest design point lands in rows 46 and 47 and the highest
            // in rows 0 and 1.
            EXPECT_EQ(frame.at(8 + dx, 46 + dy), kBlue);
            EXPECT_EQ(frame.at(38 + dx, dy), kGreen);
        }
    // Diagonally next to the blue block (columns 8 and 9, rows 46 and 47), so red here shows that
    // the sprite did not spill over its point.
    EXPECT_EQ(frame.at(10, 45), kRed);

    // A hidden subtree draws nothing and costs no draw call.
    upperRight->setVisible(false);
    step();
    EXPECT_EQ(director()->getDrawCallCount(), 2u);
    // With the green sprite hidden, its place shows the red layer again, which the second step
    // redrew.
    EXPECT_EQ(testing_support::readFramebuffer().at(38, 0), kRed);
}

// Checks that direct children and nested sprites share one draw call, that hidden sprites are left
// out, that a sprite with a foreign texture is refused, and that a removed sprite goes back to
// drawing on its own.
TEST_F(SceneFrame, BatchDrawsEverySpriteOfItsTextureInOneCall) {
    useFrame(8, 8);
    // Two texels side by side: a rect at x = 0 picks red, one at x = 1 picks green, so one texture
    // serves all four sprites.
    std::string file = writePng("two.png", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    SpriteBatchNode* batch = SpriteBatchNode::create(file, 30);
    ASSERT_NE(batch, nullptr);
    Texture2D* texture = batch->getTexture();
    Sprite* red = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    Sprite* green = Sprite::createWithTexture(texture, Rect(1, 0, 1, 1));
    Sprite* nested = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    Sprite* hidden = Sprite::createWithTexture(texture, Rect(1, 0, 1, 1));
    red->setPosition(0.5f, 0.5f);
    green->setPosition(2.5f, 0.5f);
    // Green fills x 2 to 3, so its own space starts at 2 and the nested centre ends up at 2 + 1.5
    // = 3.5, which is column 3.
    nested->setPosition(1.5f, 0.5f);  // in green's space: one point right of it
    hidden->setPosition(1.5f, 0.5f);
    hidden->setVisible(false);
    batch->addChild(red);
    batch->addChild(green);
    green->addChild(nested);
    batch->addChild(hidden);
    // This sprite has its own texture, which one call with the batch's texture could not draw. The
    // batch logs a message and does not add it, so the count stays at red, green and hidden;
    // nested belongs to green and is not counted.
    batch->addChild(Sprite::create(writePng("other.png", 1, 1, {1, 2, 3, 255})));
    EXPECT_TRUE(logs().mentions("not the batch's"));
    EXPECT_EQ(batch->getChildrenCount(), 3u);
    scene()->addChild(batch);

    step();
    EXPECT_EQ(director()->getDrawCallCount(), 1u);
    auto frame = testing_support::readFramebuffer();
    // Rows are read top first, so design row 0 is row 7 of the 8-pixel frame.
    EXPECT_EQ(frame.at(0, 7), kRed);
    EXPECT_EQ(frame.at(1, 7), kBlack) << "the hidden sprite is skipped";
    EXPECT_EQ(frame.at(2, 7), kGreen);
    EXPECT_EQ(frame.at(3, 7), kRed) << "a child sprite goes through its parent's transform";

    // Moved out of the batch, a sprite draws by itself again.
    red->retain();
    batch->removeChild(red);
    EXPECT_EQ(red->getBatchNode(), nullptr);
    red->setPosition(5.5f, 0.5f);
    scene()->addChild(red);
    red->release();
    step();
    // One call for the batch, which still draws green and nested, plus one for the red sprite
    // alone.
    EXPECT_EQ(director()->getDrawCallCount(), 2u);
    frame = testing_support::readFramebuffer();
    // Black in the old column proves that the batch no longer draws a quad for the removed sprite.
    EXPECT_EQ(frame.at(0, 7), kBlack);
    EXPECT_EQ(frame.at(5, 7), kRed);
}

TEST_F(SceneFrame, BitmapFontLabelPlacesGlyphsByOffsetAdvanceAndKerning) {
    // Page: glyph A red in columns 0-1, glyph B green in columns 2-3.
    writePng("page.png", 4, 2, {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,  //
                                255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255});
    // Each metric leaves its own trace: A advances 3 though it is 2 wide, the kerning pair takes 1
    // back, and B's y offset moves it down a row. Ignoring any one of them changes the expected
    // grid or size.
    dir.write("tiny.fnt",
              "info face=\"tiny\" size=2\n"
              "common lineHeight=3 base=2 scaleW=4 scaleH=2 pages=1\n"
              "page id=0 file=\"page.png\"\n"
              "chars count=2\n"
              "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n"
              "char id=66 x=2 y=0 width=2 height=2 xoffset=0 yoffset=1 xadvance=2 page=0\n"
              "kerning first=65 second=66 amount=-1\n");
    LabelBMFont* label = LabelBMFont::create("AB", dir.file("tiny.fnt"));
    ASSERT_NE(label, nullptr);
    // Pen: A at 0, B at 3 - 1 = 2, ending at 4; one line of 3.
    EXPECT_EQ(label->getContentSize(), Size(4, 3));
    // Half the content size, so the centred label fills the 4 x 3 grid exactly.
    label->setPosition(2, 1.5f);
    auto grid = render(label, 4, 3);
    const Rgba want[3][4] = {{kRed, kRed, kClear, kClear},  // B sits one row lower (its y offset)
                             {kRed, kRed, kGreen, kGreen},
                             {kClear, kClear, kGreen, kGreen}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(grid.at(x, y), want[y][x]) << x << "," << y;

    label->setString("B\nA?");  // '?' is not in the font: skipped
    EXPECT_EQ(label->quadCount(), 2u);
    // The width is the longer line: B advances 2, A advances 3, and the unknown character adds
    // nothing. Two lines of 3 give the height of 6. The A-B kerning does not apply, as the pair
    // does not occur in this order.
    EXPECT_EQ(label->getContentSize(), Size(3, 6));
}

// Sets up four textures with different holders: a sprite in the scene, nobody but the cache, a
// frame that only the frame cache holds, and a frame the test retains as well. One purge must tell
// them apart.
TEST_F(SceneFrame, PurgeDropsUnusedTexturesAndFramesAndKeepsWhatIsShown) {
    TextureCache& textures = TextureCache::getInstance();
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    const std::vector<uint8_t> pixel = {10, 20, 30, 255};
    Sprite* shown = Sprite::create(writePng("shown.png", 1, 1, pixel));
    ASSERT_NE(shown, nullptr);
    scene()->addChild(shown);
    ASSERT_NE(textures.addImage(writePng("idle.png", 1, 1, pixel)), nullptr);
    frames.addSpriteFrame(SpriteFrame::createWithTexture(
                              textures.addImage(writePng("framed.png", 1, 1, pixel)), Rect(0, 0, 1, 1)),
                          "framed");
    SpriteFrame* held = SpriteFrame::createWithTexture(textures.addImage(writePng("held.png", 1, 1, pixel)),
                                                       Rect(0, 0, 1, 1));
    frames.addSpriteFrame(held, "held");
    // A second owner besides the frame cache, which is what should let this frame and its texture
    // survive.
    held->retain();
    // Factory objects stay referenced by the autorelease pool until it is drained. Without this,
    // the idle objects would still look used when the purge runs.
    drainPool();
    ASSERT_EQ(textures.count(), 4u);

    // A single call has to clear both caches, so frames must go before textures: framed.png
    // becomes unused only once its frame is gone.
    director()->purgeCachedData();
    // The frame only the cache held goes, and with it the only holder of its texture.
    EXPECT_EQ(frames.spriteFrameByName("framed"), nullptr);
    EXPECT_EQ(frames.spriteFrameByName("held"), held);
    EXPECT_EQ(textures.textureForKey(dir.file("framed.png")), nullptr);
    EXPECT_EQ(textures.textureForKey(dir.file("idle.png")), nullptr);
    EXPECT_EQ(textures.textureForKey(dir.file("shown.png")), shown->getTexture());
    EXPECT_NE(textures.textureForKey(dir.file("held.png")), nullptr);
    // Asks GL itself, since a cache entry could outlive the texture object behind it.
    EXPECT_TRUE(glIsTexture(shown->getTexture()->getName()));
    held->release();
}

TEST_F(SceneFrame, LabelQueriesReadTextColourAndSizeOfEveryKind) {
    Layer* hiddenLayer = Layer::create();
    hiddenLayer->setVisible(false);
    scene()->addChild(hiddenLayer);
    LabelTTF* title = LabelTTF::create("Title", "Arial", 12.5f);
    title->setColor(colors::yellow);
    title->setOpacity(100);
    scene()->addChild(title);
    // A 20 x 2 sheet of 2 x 2 cells gives ten cells starting at '0'. Plain white is enough because
    // only the readings are checked, not pixels.
    LabelAtlas* digits = LabelAtlas::create(
        "42", writePng("digits.png", 20, 2, std::vector<uint8_t>(20 * 2 * 4, 255)), 2, 2, '0');
    ASSERT_NE(digits, nullptr);
    hiddenLayer->addChild(digits);

    auto titleReading = testing_support::readLabel(title);
    ASSERT_TRUE(titleReading.has_value());
    EXPECT_EQ(titleReading->text, "Title");
    EXPECT_EQ(titleReading->color, colors::yellow);
    EXPECT_EQ(titleReading->opacity, 100);
    EXPECT_EQ(titleReading->fontSize, 12.5f);
    EXPECT_EQ(titleReading->fontName, "Arial");
    EXPECT_EQ(titleReading->size, title->getContentSize());
    EXPECT_TRUE(titleReading->visible);

    auto digitsReading = testing_support::readLabel(digits);
    ASSERT_TRUE(digitsReading.has_value());
    EXPECT_EQ(digitsReading->text, "42");
    // Two characters of 2 x 2 give 4 x 2.
    EXPECT_EQ(digitsReading->size, Size(4, 2));
    EXPECT_FALSE(digitsReading->visible) << "a hidden ancestor hides the label";

    EXPECT_FALSE(testing_support::readLabel(hiddenLayer).has_value());
    // The hidden layer was added first, so its label comes before the title; hidden labels are
    // listed too.
    EXPECT_EQ(testing_support::labelTexts(scene()), (std::vector<std::string>{"42", "Title"}));
    EXPECT_EQ(testing_support::findLabelWithText(scene(), "42"), digits);
    // The whole text has to match; a prefix of "42" finds nothing.
    EXPECT_EQ(testing_support::findLabelWithText(scene(), "4"), nullptr);
}

}  // namespace
