// Readers of atlas plists and ".fnt" files, which arrive from the resource server.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GlContext.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Both arguments are ready-made XML and go in unescaped, so callers write the key and value
// elements themselves.
std::string atlasPlist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\"><dict><key>frames</key><dict>" +
           frames + "</dict><key>metadata</key><dict>" + metadata + "</dict></dict></plist>";
}

// Rectangles and sizes are taken as text so that a test can also write broken ones such as
// "{{0,0},{2}}". An empty source leaves the sourceSize key out altogether.
std::string frame(const std::string& name, const std::string& rect, bool rotated,
                  const std::string& offset = "{0,0}", const std::string& source = "") {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") +
           (source.empty() ? "" : "<key>sourceSize</key><string>" + source + "</string>") + "</dict>";
}

// Gives each test its own folder with two 8 x 4 images, which set the bounds that frame rectangles
// are checked against and serve as the font's page.
class AtlasFiles : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The GL context has to exist before a test loads a plist, since loading creates textures.
        // The assertion is fatal, so the test body does not run without a context.
        ASSERT_TRUE(testing_support::ensureGlContext(4, 4));
        auto png = testing_support::makePngRgba(8, 4, std::vector<uint8_t>(8 * 4 * 4, 255));
        dir.write("atlas.png", std::string(png.begin(), png.end()));
        dir.write("other.png", std::string(png.begin(), png.end()));
    }
    // The caches are singletons and would carry entries into the next test. Frames go before the
    // textures they refer to, and the base fixture is torn down last, in reverse of SetUp.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        BMFontConfiguration::purgeCache();
        EngineFixture::TearDown();
    }
    testing_support::TempDir dir;
};

TEST_F(AtlasFiles, FramesInPixelsBecomePointsAndBadFramesAreSkipped) {
    // The metadata names no texture, so atlas.png beside the plist is used. It is 8 pixels wide:
    // "outside.png" would span x 6 to 10 and is refused, while "turned.png" spans x 4 to 8 once
    // its 2 x 4 size is swapped.
    dir.write(
        "atlas.plist",
        atlasPlist(frame("a.png", "{{0,0},{4,2}}", false, "{1,-1}", "{6,4}") +
                       frame("turned.png", "{{4,0},{2,4}}", true) +  // stored 4 x 2, turned
                       frame("outside.png", "{{6,0},{4,4}}", false) +
                       frame("nan.png", "{{0,0},{nan,2}}", false) + frame("short.png", "{{0,0},{2}}", false),
                   "<key>format</key><integer>2</integer>"));
    testing_support::LogCapture log;
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    // A bad frame costs only itself: the call succeeds and the two good frames of the five are
    // kept.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(dir.file("atlas.plist")));
    EXPECT_EQ(cache.count(), 2u);
    SpriteFrame* a = cache.spriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture(), TextureCache::getInstance().textureForKey(dir.file("atlas.png")));
    EXPECT_EQ(a->getRectInPixels(), Rect(0, 0, 4, 2));
    EXPECT_EQ(a->getRect(), Rect(0, 0, 2, 1));  // content scale 2
    // The offset and the source size are halved like the rectangle: {1,-1} becomes (0.5, -0.5) and
    // {6,4} becomes 3 x 2.
    EXPECT_EQ(a->getOffset(), Point(0.5f, -0.5f));
    EXPECT_EQ(a->getOriginalSize(), Size(3, 2));
    SpriteFrame* turned = cache.spriteFrameByName("turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isRotated());
    for (const char* skipped : {"outside.png", "nan.png", "short.png"})
        EXPECT_TRUE(log.mentions(std::string("frame \"") + skipped + "\" skipped")) << skipped;
    EXPECT_EQ(cache.spriteFrameByName("outside.png"), nullptr);

    // The extra reference marks "a.png" as in use. Draining the pool lets autoreleased references
    // go, so that "turned.png" is held by the cache alone and counts as unused.
    a->retain();
    AutoreleasePool::getInstance().drain();
    cache.removeUnusedSpriteFrames();
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.spriteFrameByName("a.png"), a);
    a->release();
    cache.removeSpriteFramesFromFile(dir.file("atlas.plist"));
    EXPECT_EQ(cache.count(), 0u);
}

TEST_F(AtlasFiles, TextureNamedInTheMetadataOrBesideThePlist) {
    // textureFileName is looked up in the plist's own folder and wins over the name derived from
    // the plist, which would be named.png, a file that does not exist here.
    dir.write("named.plist", atlasPlist(frame("x.png", "{{0,0},{1,1}}", false),
                                        "<key>format</key><integer>2</integer><key>textureFileName</key>"
                                        "<string>other.png</string>"));
    dir.write("atlas.plist", atlasPlist(frame("y.png", "{{0,0},{1,1}}", false), ""));
    dir.write("lost.plist", atlasPlist(frame("z.png", "{{0,0},{1,1}}", false),
                                       "<key>textureFileName</key><string>missing.png</string>"));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile(dir.file("named.plist")));
    ASSERT_TRUE(cache.addSpriteFramesWithFile(dir.file("atlas.plist")));
    EXPECT_EQ(cache.spriteFrameByName("x.png")->getTexture(),
              TextureCache::getInstance().textureForKey(dir.file("other.png")));
    EXPECT_EQ(cache.spriteFrameByName("y.png")->getTexture(),
              TextureCache::getInstance().textureForKey(dir.file("atlas.png")));
    testing_support::LogCapture log;
    // A plist whose texture cannot be loaded fails as a whole: "z.png" must not be registered,
    // although its rectangle is fine.
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("lost.plist")));
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("none.plist")));
    dir.write("broken.plist", "<plist><dict><key>frames</key>");
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("broken.plist")));
    EXPECT_EQ(cache.spriteFrameByName("z.png"), nullptr);
}

// Two 4 x 4 glyphs, 65 ("A") and 66 ("B"), lie side by side and fill the 8 x 4 page exactly.
const char* const kFnt =
    "info face=\"Test\" size=16 bold=0\n"
    "common lineHeight=18 base=14 scaleW=8 scaleH=4 pages=1 packed=0\n"
    "page id=0 file=\"atlas.png\"\n"
    "chars count=2\n"
    "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=15\n"
    "char id=66 x=4 y=0 width=4 height=4 xoffset=1 yoffset=0 xadvance=6 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-1\n";

TEST_F(AtlasFiles, BitmapFontFileIsReadWithItsPage) {
    dir.write("font.fnt", kFnt);
    auto config = BMFontConfiguration::load(dir.file("font.fnt"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->lineHeight, 18);
    EXPECT_EQ(config->base, 14);
    EXPECT_EQ(config->pageFile, dir.file("atlas.png"));
    ASSERT_EQ(config->glyphs.size(), 2u);
    EXPECT_EQ(config->glyphs.at(U'B').x, 4);
    EXPECT_EQ(config->glyphs.at(U'B').xAdvance, 6);
    // Kerning belongs to an ordered pair: "A" before "B" gives -1, and the reverse pair, which the
    // file does not list, gives 0.
    EXPECT_EQ(config->kerningFor(U'A', U'B'), -1);
    EXPECT_EQ(config->kerningFor(U'B', U'A'), 0);
    // A second load of the same path returns the same object, which is why TearDown purges this
    // cache.
    EXPECT_EQ(BMFontConfiguration::load(dir.file("font.fnt")), config);
}

TEST_F(AtlasFiles, MalformedBitmapFontFilesAreRefused) {
    // A valid header, so that the cases built on it are refused for the line that follows it.
    const std::string common = "common lineHeight=18 base=14 pages=1\npage id=0 file=\"atlas.png\"\n";
    const std::pair<const char*, std::string> cases[] = {
        {"no common line", "page id=0 file=\"atlas.png\"\n"},
        {"no page line", "common lineHeight=18 base=14 pages=1\n"},
        {"page outside the font's folder",
         "common lineHeight=18 pages=1\npage id=0 file=\"../../etc/x.png\"\n"},
        {"two pages", "common lineHeight=18 pages=2\npage id=0 file=\"a.png\"\n"},
        {"negative width", common + "char id=65 x=0 y=0 width=-4 height=4 xadvance=5\n"},
        {"huge coordinate", common + "char id=65 x=99999999999 y=0 width=4 height=4 xadvance=5\n"},
        {"number with junk", common + "char id=65x x=0 y=0 width=4 height=4 xadvance=5\n"},
        {"missing advance", common + "char id=65 x=0 y=0 width=4 height=4\n"},
        {"bad kerning", common + "kerning first=65 second=66\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // A fresh capture per case keeps an earlier case's message from satisfying the check
        // below.
        testing_support::LogCapture log;
        EXPECT_EQ(BMFontConfiguration::parse(text, dir.file("f.fnt")), nullptr);
        EXPECT_TRUE(log.mentions("bitmap font:"));
    }
    testing_support::LogCapture log;
    EXPECT_EQ(BMFontConfiguration::load(dir.file("missing.fnt")), nullptr);
    EXPECT_TRUE(log.mentions("missing.fnt"));
}

}  // namespace
