/*
 * Gives a drawing test its GL context and turns a drawn node into pixels it can compare. Tests
 * write their small images with writePng, build nodes from the returned paths and pass them to
 * render. The shared caches are emptied between tests so that one test's images cannot turn up in
 * the next.
 */
#include "tests/support/RenderFixture.h"

#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "tests/support/ImageFiles.h"

namespace testing_support {

void RenderFixture::SetUp() {
    EngineFixture::SetUp();
    ASSERT_TRUE(ensureGlContext(64, 64));
}

void RenderFixture::TearDown() {
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::BMFontConfiguration::purgeCache();
    EngineFixture::TearDown();
}

std::string RenderFixture::writePng(const std::string& name, int width, int height,
                                    const std::vector<uint8_t>& rgba) {
    auto png = makePngRgba(width, height, rgba);
    dir.write(name, std::string(png.begin(), png.end()));
    return dir.file(name);
}

PixelGrid RenderFixture::render(engine::Node* node, float width, float height, Rgba clear) {
    engine::RenderTexture* target = engine::RenderTexture::create(width, height);
    // An EXPECT with a return, because GoogleTest's ASSERT macros work only in functions returning
    // void.
    EXPECT_NE(target, nullptr);
    if (!target) return {};
    // Colour bytes become fractions, 51 giving 0.2.
    target->beginWithClear(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
    node->visit();
    target->end();
    engine::Image* image = target->newImage();
    PixelGrid grid;
    if (!image) return grid;
    grid.width = image->getWidth();
    grid.height = image->getHeight();
    grid.bytes = image->pixels().bytes;
    return grid;
}

}  // namespace testing_support
