// The stretchable sprite drawn through real GL and read back: corners keep their pixels whatever
// the size, from a file and from a rotated atlas frame alike.
#include "engine/ui/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/support/RenderFixture.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// Every pixel of the picture tells where it is: red is 8 x column, green 8 x row (rows top first).
Rgba pictureAt(int u, int v) {
    // Sides must stay below 32 pixels: column 31 gives red 248, while 32 would give 256 and wrap
    // to 0 when writePng casts it to a byte.
    return Rgba{8 * u, 8 * v, 200, 255};
}

class Scale9SpriteTest : public testing_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // With a factor of 1, one point is one pixel, so sizes given in points can be compared
        // directly with the pixels read back.
        director()->setContentScaleFactor(1);
    }
    using RenderFixture::writePng;
    // Calls the picture function row by row from the top and hands the bytes to the inherited
    // overload, which the using declaration keeps visible; without it this overload would hide
    // that one.
    std::string writePng(const std::string& name, int w, int h, const std::function<Rgba(int, int)>& at) {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba c = at(x, y);
                rgba.insert(rgba.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
            }
        return writePng(name, w, h, rgba);
    }
    // The picture as a plain file.
    Scale9Sprite* fromFile(int w, int h, const Rect& insets) {
        // The empty Rect selects no part of the file, so the sprite takes the whole picture.
        return Scale9Sprite::create(writePng("plain.png", w, h, pictureAt), Rect(), insets);
    }
    // The picture stored turned clockwise at (5, 2) of a larger atlas, as atlas tools store it.
    Scale9Sprite* fromRotatedFrame(int w, int h, const Rect& insets) {
        // The turned picture is h wide and w tall, so the atlas leaves 5 columns on its left, 4 on
        // its right, 2 rows above and 3 below.
        std::string atlas = writePng("atlas.png", h + 9, w + 5, [&](int x, int y) {
            int sx = x - 5, sy = y - 2;
            // Magenta surrounds the frame so that a sample taken outside it shows up as a wrong
            // pixel.
            if (sx < 0 || sy < 0 || sx >= h || sy >= w) return Rgba{255, 0, 255, 255};
            // For a 24 x 16 picture, its top left (0, 0) is stored at sx 15, sy 0, which is the
            // top right of the turned block, atlas pixel (20, 2).
            return pictureAt(sy, h - 1 - sx);  // stored (sx, sy) is the picture's (sy, h - 1 - sx)
        });
        Texture2D* texture = TextureCache::getInstance().addImage(atlas);
        if (!texture) return nullptr;
        // The rectangle gives the atlas position but the unturned size w x h; the true flag says
        // that the stored block is h x w.
        SpriteFrame* frame = SpriteFrame::createWithTextureInPixels(
            texture, Rect(5, 2, static_cast<float>(w), static_cast<float>(h)), true, Point(),
            Size(static_cast<float>(w), static_cast<float>(h)));
        return Scale9Sprite::createWithSpriteFrame(frame, insets);
    }
};

struct StretchCase {
    const char* what;
    bool rotated;
    int w, h;     // picture
    Rect insets;  // the centre part
    int tw, th;   // drawn size
};

TEST_F(Scale9SpriteTest, CornersKeepTheirPixelsAndEdgesStretchAlongOneAxis) {
    const StretchCase cases[] = {
        {"30 x 30, 10-point insets, to 210 x 44", false, 30, 30, Rect(10, 10, 10, 10), 210, 44},
        {"the same from a rotated atlas frame", true, 30, 30, Rect(10, 10, 10, 10), 210, 44},
        {"uneven insets of a wide picture, rotated", true, 24, 16, Rect(3, 5, 14, 4), 60, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite =
            c.rotated ? fromRotatedFrame(c.w, c.h, c.insets) : fromFile(c.w, c.h, c.insets);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(float(c.w), float(c.h)));
        sprite->setPreferredSize(Size(float(c.tw), float(c.th)));
        EXPECT_EQ(sprite->getContentSize(), Size(float(c.tw), float(c.th)));
        // Nine parts appear because the three columns and three rows all have a size above zero in
        // each case.
        EXPECT_EQ(sprite->getQuads().size(), 9u);
        // The anchor is the sprite's middle, so half the drawn size puts its lower left corner at
        // the origin and the sprite fills the target exactly.
        sprite->setPosition(c.tw / 2.0f, c.th / 2.0f);
        auto grid = render(sprite, float(c.tw), float(c.th));
        ASSERT_EQ(grid.width, c.tw);
        ASSERT_EQ(grid.height, c.th);

        // The caps are what the centre part leaves over. Rect(3, 5, 14, 4) in a 24 x 16 picture
        // gives left 3, top 5, right 24 - 17 = 7 and bottom 16 - 9 = 7.
        const int l = int(c.insets.getMinX()), t = int(c.insets.getMinY());
        const int r = c.w - int(c.insets.getMaxX()), b = c.h - int(c.insets.getMaxY());
        int wrong = 0;
        // Counts each mismatch but prints just the first five, so a wholly wrong picture doesn't
        // flood the log; the count is checked after the loops.
        auto expectPixel = [&](int x, int y, Rgba want) {
            if (grid.at(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "drawn " << x << "," << y << " is " << grid.at(x, y) << ", want " << want;
        };
        for (int j = 0; j < t; ++j) {
            for (int i = 0; i < l; ++i) expectPixel(i, j, pictureAt(i, j));
            // Right caps are matched from the right edge: with r = 10, drawn columns 200 to 209 of
            // 210 must equal picture columns 20 to 29 of 30.
            for (int i = 0; i < r; ++i) expectPixel(c.tw - r + i, j, pictureAt(c.w - r + i, j));
        }
        for (int j = 0; j < b; ++j) {
            for (int i = 0; i < l; ++i) expectPixel(i, c.th - b + j, pictureAt(i, c.h - b + j));
            for (int i = 0; i < r; ++i)
                expectPixel(c.tw - r + i, c.th - b + j, pictureAt(c.w - r + i, c.h - b + j));
        }
        EXPECT_EQ(wrong, 0);
        // The top edge keeps its rows and stretches across; the left edge keeps its columns.
        for (int j = 0; j < t; ++j) EXPECT_EQ(grid.at(c.tw / 2, j).g, 8 * j) << "top edge row " << j;
        for (int i = 0; i < l; ++i) EXPECT_EQ(grid.at(i, c.th / 2).r, 8 * i) << "left edge column " << i;
        // The centre shows the centre part only.
        Rgba centre = grid.at(c.tw / 2, c.th / 2);
        // The slack of 4 is half the step between two columns, leaving room for blending. Insets
        // from 10 to 20 allow red from 76 to 164.
        EXPECT_GE(centre.r, 8 * l - 4);
        EXPECT_LE(centre.r, 8 * int(c.insets.getMaxX()) + 4);
        // Both rotated cases write atlas.png, so the cache is emptied to keep the last one from
        // getting the texture loaded for the case before it.
        TextureCache::getInstance().removeAllTextures();
    }
}

TEST_F(Scale9SpriteTest, DefaultInsetsAreTheMiddleThirdAndInsetsAreCutToThePicture) {
    Scale9Sprite* sprite = fromFile(30, 24, Rect());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getCapInsets(), Rect(10, 8, 10, 8));
    EXPECT_EQ(sprite->getAnchorPoint(), Point(0.5f, 0.5f));
    // The part reaches from x 20 to 60 and y -5 to 5; cut to 30 x 24 it keeps x 20 to 30 and y 0
    // to 5.
    sprite->setCapInsets(Rect(20, -5, 40, 10));
    EXPECT_EQ(sprite->getCapInsets(), Rect(20, 0, 10, 5));
    EXPECT_EQ(Scale9Sprite::create(dir.file("missing.png")), nullptr);
    EXPECT_TRUE(logs().mentions("missing.png"));
}

TEST_F(Scale9SpriteTest, SmallerThanItsCapsTheCapsShrinkInProportionAndNothingElseShows) {
    Scale9Sprite* sprite = fromFile(30, 30, Rect(10, 10, 10, 10));
    ASSERT_NE(sprite, nullptr);
    // Caps of 10 + 10 don't fit in 12, so each becomes 10 x 12 / 20 = 6 wide. The height still
    // equals the picture's, so three rows remain and two columns by three rows make six quads.
    sprite->setPreferredSize(Size(12, 30));
    // Left and right caps share the 12 points; the centre column is gone.
    ASSERT_EQ(sprite->getQuads().size(), 6u);
    float maxX = 0;
    for (const auto& q : sprite->getQuads()) {
        EXPECT_TRUE(q.bl.x == 0 || q.bl.x == 6) << q.bl.x;
        maxX = std::max(maxX, q.br.x);
    }
    EXPECT_EQ(maxX, 12);
    sprite->setPreferredSize(Size(0, 0));
    EXPECT_TRUE(sprite->getQuads().empty());
    // With no quads to draw, the clear colour must come back untouched.
    auto grid = render(sprite, 4, 4, {1, 2, 3, 255});
    EXPECT_EQ(grid.at(2, 2), (Rgba{1, 2, 3, 255}));
}

TEST_F(Scale9SpriteTest, ColourAndOpacityTintEveryPart) {
    Scale9Sprite* sprite = Scale9Sprite::create(writePng("white.png", 3, 3, [](int, int) {
        return Rgba{255, 255, 255, 255};
    }));
    ASSERT_NE(sprite, nullptr);
    sprite->setPreferredSize(Size(20, 10));
    sprite->setColor(Color3B{255, 0, 0});
    sprite->setOpacity(128);
    sprite->setPosition(10, 5);
    auto grid = render(sprite, 20, 10, {0, 0, 0, 255});
    // The three points fall in the top left cap, the centre and the bottom right cap. Red at
    // opacity 128 over black gives 255 x 128 / 255 = 128, give or take rounding.
    for (Point p : {Point(0, 0), Point(10, 5), Point(19, 9)}) {
        Rgba got = grid.at(int(p.x), int(p.y));
        EXPECT_NEAR(got.r, 128, 1) << got;
        EXPECT_EQ(got.g, 0) << got;
    }
}

}  // namespace
