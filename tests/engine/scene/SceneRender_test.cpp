// Scene nodes drawn through real GL and read back: orientation, alpha, atlas rotation,
// character maps, scissor and stencil clipping, labels and frame animation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderFixture.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// Draws single nodes offscreen, either through the fixture's render() into a pixel grid or into a
// RenderTexture whose image is read back, and compares the pixels with hand-computed colours.
// Tests that depend on exact pixel positions set the content scale to 1 first; the others keep the
// fixture's scale. Exact comparison is used where colours pass unblended, and a tolerance of 1
// where blending rounds. The last tests turn to state instead of pixels: glyph redraw counts,
// frame timing and null results on failure.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

class SceneRender : public testing_support::RenderFixture {
protected:
    // Compares channel by channel but prints the whole colour, so a failure in one channel still
    // shows the other three.
    static void expectNear(Rgba got, Rgba want, int tolerance) {
        EXPECT_NEAR(got.r, want.r, tolerance) << got;
        EXPECT_NEAR(got.g, want.g, tolerance) << got;
        EXPECT_NEAR(got.b, want.b, tolerance) << got;
        EXPECT_NEAR(got.a, want.a, tolerance) << got;
    }
};

TEST_F(SceneRender, SpriteIntoRenderTextureKeepsEveryPixelInPlace) {
    director()->setContentScaleFactor(1);
    // Top row red and green, bottom row blue and white. Four different colours make a flip, a
    // mirror or a swapped channel order visible in the bytes.
    const std::vector<uint8_t> four = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Sprite* sprite = Sprite::create(writePng("four.png", 2, 2, four));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    // The centre of the 2 x 2 target, so the sprite covers it exactly, texel on pixel.
    sprite->setPosition(1, 1);
    RenderTexture* target = RenderTexture::create(2, 2);
    ASSERT_NE(target, nullptr);
    // Drawing goes into the target only between begin and end, so the visit must sit between them
    // and the image is read after end.
    target->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    target->end();
    Image* image = target->newImage();
    ASSERT_NE(image, nullptr);
    // Every alpha is 255, so blending and premultiplying change nothing and the bytes can be
    // compared exactly.
    EXPECT_EQ(image->pixels().bytes, four);
    // Saving and loading again extends the check to the file's row order and channels.
    ASSERT_TRUE(target->saveToFile(dir.file("out.png")));
    Image* again = Image::createWithImageFile(dir.file("out.png"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pixels().bytes, four);
}

TEST_F(SceneRender, HalfTransparentPixelBlendsTheSameDirectlyAndThroughARenderTexture) {
    director()->setContentScaleFactor(1);
    Sprite* sprite = Sprite::create(writePng("half.png", 1, 1, {255, 0, 0, 128}));
    ASSERT_NE(sprite, nullptr);
    // Scaling by 2 makes the single texel cover the whole 2 x 2 target.
    sprite->setScale(2);
    sprite->setPosition(1, 1);
    // Red at alpha 128 over black gives 255 * 128 / 255 = 128, with 1 allowed for rounding.
    expectNear(render(sprite, 2, 2, {0, 0, 0, 255}).at(0, 0), Rgba{128, 0, 0, 255}, 1);

    RenderTexture* layer = RenderTexture::create(2, 2);
    ASSERT_NE(layer, nullptr);
    layer->beginWithClear(0, 0, 0, 0);
    sprite->visit();
    layer->end();
    // Blending into the cleared target has already multiplied red by its alpha. Unless the texture
    // says so, drawing it would multiply again and give about 128 * 128 / 255 = 64 instead of 128.
    EXPECT_TRUE(layer->getTexture()->hasPremultipliedAlpha());
    layer->setPosition(1, 1);
    expectNear(render(layer, 2, 2, {0, 0, 0, 255}).at(1, 1), Rgba{128, 0, 0, 255}, 1);
}

TEST_F(SceneRender, RotatedAtlasFrameReadsBackUpright) {
    director()->setContentScaleFactor(1);
    // The picture is red | green; the atlas stores it turned clockwise: red above green.
    std::string atlas = writePng("atlas.png", 1, 2, {255, 0, 0, 255, 0, 255, 0, 255});
    Texture2D* texture = TextureCache::getInstance().addImage(atlas);
    ASSERT_NE(texture, nullptr);
    // The rect has the upright size, 2 x 1, although the picture takes up 1 x 2 in the atlas; the
    // true flag marks it as turned. A zero offset and an equal original size mean that nothing was
    // trimmed.
    SpriteFrame* frame =
        SpriteFrame::createWithTextureInPixels(texture, Rect(0, 0, 2, 1), true, Point(), Size(2, 1));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(2, 1));
    sprite->setPosition(1, 0.5f);
    auto grid = render(sprite, 2, 1);
    // Left red and right green means the turn was undone in the right direction; the opposite turn
    // would swap them.
    EXPECT_EQ(grid.at(0, 0), kRed);
    EXPECT_EQ(grid.at(1, 0), kGreen);
}

TEST_F(SceneRender, CharacterMapShowsItsCells) {
    director()->setContentScaleFactor(1);
    // Four 12 x 15 cells: red, green, blue, white; then one more cell of black.
    std::vector<uint8_t> sheet;
    const Rgba cells[5] = {kRed, kGreen, kBlue, kWhite, {0, 0, 0, 255}};
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 60; ++x) {
            // Integer division picks the cell: x = 0 to 11 gives 0, x = 12 to 23 gives 1, up to 4
            // for x = 48 to 59.
            const Rgba& c = cells[x / 12];
            sheet.insert(sheet.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    LabelAtlas* label = LabelAtlas::create("0123", writePng("digits.png", 60, 15, sheet), 12, 15, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(48, 15));
    label->setPosition(24, 7.5f);
    auto grid = render(label, 48, 15);
    // Samples the middle of each cell, x = 6, 18, 30 and 42, away from the borders where
    // neighbours meet.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.at(i * 12 + 6, 7), cells[i]) << "cell " << i;
    label->setString("0:9");  // ':' and '9' lie outside the five cells
    // Counted from '0', ':' is cell 10 and '9' is cell 9, while the sheet has cells 0 to 4. They
    // get no quad but keep their place, so the width is still 3 * 12 = 36.
    EXPECT_EQ(label->quadCount(), 1u);
    EXPECT_EQ(label->getContentSize(), Size(36, 15));
}

TEST_F(SceneRender, ScissorLeavesEverythingOutsideUntouched) {
    director()->setContentScaleFactor(1);
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 0, 255), 30, 30);
    RenderTexture* target = RenderTexture::create(30, 30);
    ASSERT_NE(target, nullptr);
    // Fractions of 255 make the cleared pixels read back as exactly 10, 20, 30, so any stray
    // drawing shows.
    target->beginWithClear(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1);
    scissor::push(Rect(5, 5, 15, 15));
    // The first rect spans 5 to 20 and this one 10 to 30 on both axes. A nested push narrows the
    // area to the overlap and never widens it.
    scissor::push(Rect(10, 10, 20, 20));  // nested: only 10..20 is left
    layer->visit();
    // One pop for each push, after which no scissor may stay active to clip later drawing.
    scissor::pop();
    scissor::pop();
    EXPECT_FALSE(scissor::active());
    target->end();
    Image* image = target->newImage();
    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            uint8_t px[4];
            // pixelAt counts rows from the top while the scissor rects count from the bottom,
            // hence 29 - y.
            image->pixelAt(x, 29 - y, px);  // (x, y) from the bottom
            bool in = x >= 10 && x < 20 && y >= 10 && y < 20;
            Rgba got{px[0], px[1], px[2], px[3]};
            if (in) {
                EXPECT_EQ(got, (Rgba{255, 255, 0, 255})) << x << "," << y;
                ++inside;
            } else if (got != Rgba{10, 20, 30, 255}) {
                ADD_FAILURE() << "touched outside at " << x << "," << y << ": " << got;
            }
        }
    EXPECT_EQ(inside, 100);
}

TEST_F(SceneRender, InvertedClippingNodeCutsAHoleInADarkLayer) {
    director()->setContentScaleFactor(1);
    DrawNode* stencil = DrawNode::create();
    // The shape only marks an area from 10 to 30; its white is not expected in the picture.
    stencil->drawRect(Point(10, 10), Point(30, 30), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    // Inverted, the child is drawn outside the shape, so the background stays untouched within it.
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 150), 40, 40));
    auto grid = render(clip, 40, 40, {100, 200, 50, 255});
    EXPECT_EQ(grid.at(20, 20), (Rgba{100, 200, 50, 255}));  // the hole
    // Black at alpha 150 leaves 255 - 150 = 105 parts: 100 * 105 / 255 = 41, 200 gives 82 and 50
    // gives 21.
    expectNear(grid.at(2, 2), Rgba{41, 82, 21, 255}, 1);    // darkened: 105 / 255 of the colour
    expectNear(grid.at(35, 20), Rgba{41, 82, 21, 255}, 1);
    // The same node is drawn again with only the flag changed, so the darkened and the untouched
    // areas must trade places.
    clip->setInverted(false);
    auto plain = render(clip, 40, 40, {100, 200, 50, 255});
    expectNear(plain.at(20, 20), Rgba{41, 82, 21, 255}, 1);
    EXPECT_EQ(plain.at(2, 2), (Rgba{100, 200, 50, 255}));
}

// Follows getRenderCount() through a series of changes. Setting the same text or another colour
// must not redraw the glyphs, whereas a new text or font size must do so once.
TEST_F(SceneRender, LabelDrawsGlyphsOnlyWhenSomethingChanged) {
    LabelTTF* label = LabelTTF::create("错误提示", "Arial", 12);
    ASSERT_NE(label, nullptr);
    Size size = label->getContentSize();
    EXPECT_GT(size.width, 0);
    label->setPosition(size.width / 2, size.height / 2);
    auto grid = render(label, size.width, size.height);
    int solid = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) solid += grid.at(x, y).a > 200;
    EXPECT_GT(solid, 40);
    EXPECT_EQ(label->getRenderCount(), 1);
    label->setString("错误提示");
    // The count stays at 1, so colour has to be applied when the label is drawn and not baked into
    // its glyphs.
    label->setColor(colors::gray);
    render(label, size.width, size.height);
    EXPECT_EQ(label->getRenderCount(), 1);
    label->setString("ok");
    // The new width is available before the next render, and asking for it in between still leaves
    // just one redraw in total.
    EXPECT_LT(label->getContentSize().width, size.width);
    render(label, size.width, size.height);
    EXPECT_EQ(label->getRenderCount(), 2);
    // Half a point counts as a change; rounding the size to whole points would leave the count at
    // 2.
    label->setFontSize(12.5f);
    render(label, size.width, size.height);
    EXPECT_EQ(label->getRenderCount(), 3);
}

TEST_F(SceneRender, AnimationShowsFramesInTimeAndRestoresTheOriginal) {
    Texture2D* texture =
        TextureCache::getInstance().addImage(writePng("strip.png", 8, 2, std::vector<uint8_t>(64, 255)));
    ASSERT_NE(texture, nullptr);
    std::vector<SpriteFrame*> frames;
    // Frames start at x = 1, 2 and 3 while the sprite starts at x = 0, so the restored rect cannot
    // be mistaken for an animation frame.
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::createWithTexture(texture, Rect(1.0f + i, 0, 1, 1)));
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(0, 0, 1, 1));
    scene()->addChild(sprite);
    Animation* animation = Animation::create(frames, 0.1f);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    // The second frame is due from 0.1 to 0.2 s. Stopping in the middle leaves room for one step
    // more or less: 0.133 and 0.167 s both fall inside.
    step(9, 0.0166667);  // 0.15 s
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[1]));
    // 21 steps make 0.35 s, beyond the 3 * 0.1 s the animation lasts. Without the restore flag the
    // sprite would stay on the last frame, at x = 3.
    step(12, 0.0166667);  // past 0.3 s
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 1, 1));
}

// Factories report failure by returning null, so callers have to check the result before using the
// node.
TEST_F(SceneRender, MissingFilesGiveNullNodesAndBadSizesNoRenderTexture) {
    EXPECT_EQ(Sprite::create(dir.file("nothing.png")), nullptr);
    EXPECT_TRUE(logs().mentions("nothing.png"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    // The limit applies to pixels, not points. This test leaves the content scale alone, so 5000
    // points become 5000 * 2 = 10000 pixels.
    EXPECT_EQ(RenderTexture::create(5000, 10), nullptr);  // 10000 pixels at content scale 2
    EXPECT_EQ(LabelBMFont::create("x", dir.file("none.fnt")), nullptr);
}

}  // namespace
