// The sample packages the build writes, through the resource centre's stage loader.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "tests/support/TempDir.h"
#include "tests/ui/movieclip/MovieClipFixture.h"
#include "tools/anipack/AniSource.h"

namespace {

// Points the file lookup at the built packages, so the relative names in the tests resolve there.
// The centre is made with new, and the fixture holds that one reference until TearDown.
class Samples : public movieclip_test::MovieClipRenderTest {
protected:
    void SetUp() override {
        movieclip_test::MovieClipRenderTest::SetUp();
        engine::FileUtils::getInstance().setSearchPaths({RILO_TEST_PACKAGE_DIR "/"});
        center = new QFResourceCenter();
    }
    void TearDown() override {
        // Released before the base fixture is taken down, the reverse of the order in SetUp.
        center->release();
        movieclip_test::MovieClipRenderTest::TearDown();
    }
    QFResourceCenter* center = nullptr;
};

// The stage must keep the texture alive by itself: it is looked up in the cache by the full path
// of its PNG and must be absent there, while the stage still has it and can draw with it.
TEST_F(Samples, ToolsLoadsThroughTheCentreAndDrawsWithoutTheCachedTexture) {
    auto* stage = dynamic_cast<QFXMovieClipStage*>(center->loadTaxAniNode("tools", false));
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage->getMovieClipByName("waiting"), nullptr);
    EXPECT_NE(stage->getMovieClipByName("loading"), nullptr);
    const std::string png = engine::FileUtils::getInstance().fullPathForFilename("tools.png");
    EXPECT_EQ(engine::TextureCache::getInstance().textureForKey(png), nullptr)
        << "the texture left the cache";
    ASSERT_NE(stage->getTexture(), nullptr);
    EXPECT_FALSE(stage->isTextureFromCache());

    director()->setContentScaleFactor(1);
    QFXMovieClipInstance* wheel = stage->createMovieClipInstanceByName("waiting");
    ASSERT_NE(wheel, nullptr);
    wheel->setScale(1);
    // The middle of the 64 x 64 grid, which makes the wheel's hub pixel (32, 32) and its top dot
    // 24 pixels higher, in row 8.
    wheel->setPosition(32, 32);
    auto grid = render(stage, 64, 64);
    int lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) lit += grid.at(x, y).a > 0;
    // More than 128 lit pixels, which is over 16 for each of the eight dots on average. The count
    // alone would also pass for a filled shape, so the two single pixels below check the form.
    EXPECT_GT(lit, 8 * 16) << "eight dots of the wheel";
    EXPECT_GT(grid.at(32, 32 - 24).a, 0) << "the top dot";
    EXPECT_EQ(grid.at(32, 32).a, 0) << "the hub is empty";
}

TEST_F(Samples, ThePackagedSkillClipIsAZip) {
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithZipFile("var/skill/ani/2001.ani");
    ASSERT_NE(stage, nullptr);
    EXPECT_NE(stage->getMovieClipByName("main"), nullptr);
    EXPECT_NE(stage->getMovieClipByName("main.i5"), nullptr);
    EXPECT_NE(stage->getTexture(), nullptr);
}

TEST_F(Samples, TheBattleIconHasTheFramesAndLayersTheChapterScreenUses) {
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithANIFileAndTextureFile(
        "animation/tools/battleicon.ani", "animation/tools/battleicon.png");
    ASSERT_NE(stage, nullptr);
    QFXMovieClip* icon = stage->getMovieClipByName("fight.icon");
    ASSERT_NE(icon, nullptr);
    // Frames count from 0, so 56 is the last of the 57.
    EXPECT_EQ(icon->getFrameCount(), 57);
    for (int frame : {1, 15, 27, 56}) EXPECT_EQ(icon->getItemCount(frame), 9) << frame;
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(icon->getEvent(56), nullptr);
    EXPECT_EQ(icon->getEvent(56)->front().event->name, "STOP") << "the cleared icon stands at 56";
}

TEST_F(Samples, TheMapIconHasOneIconOnEachLayerFrom1To18) {
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithANIFileAndTextureFile(
        "animation/tools/mapicon.ani", "animation/tools/mapicon.png");
    ASSERT_NE(stage, nullptr);
    QFXMovieClip* icon = stage->getMovieClipByName("map.icon");
    ASSERT_NE(icon, nullptr);
    // Keeps the loop below from passing with no or only one frame looked at.
    EXPECT_GT(icon->getFrameCount(), 1);
    for (int frame = 0; frame < icon->getFrameCount(); ++frame) EXPECT_EQ(icon->getItemCount(frame), 19) << frame;
}

// Only solo.ani is written, with no solo.png beside it. The stage has to fall back on the picture
// inside the package without first logging a failed load. That log check comes before the request
// for "nothing", which is meant to fail and to log.
TEST_F(Samples, APackageWithoutPairedPictureLoadsItsEmbeddedOneWithoutAskingForNothing) {
    testing_support::TempDir dir;
    const auto bytes = testing_support::aniBytesFromSource(R"({"version": 2,
        "atlas": {"width": 1, "height": 1, "pictures": [{"name": "w", "lines": ["colour w ffffffff", "pixels", "w"]}]},
        "clips": [{"name": "c", "frames": [[{"picture": "w"}]]}]})");
    // Built from a pair of iterators, so zero bytes in the package do not cut the string short.
    dir.write("solo.ani", std::string(bytes.begin(), bytes.end()));
    engine::FileUtils::getInstance().addSearchPath(dir.path());
    auto* stage = dynamic_cast<QFXMovieClipStage*>(center->loadTaxAniNode("solo", false));
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->isTextureFromCache());
    EXPECT_FALSE(logs().mentions("texture cache: cannot load"));
    EXPECT_EQ(center->loadTaxAniNode("nothing", false), nullptr);
    EXPECT_TRUE(logs().mentions("no ANI file to load"));
}

// Each JSON source is read into a package and dumped, and the built .ani file is dumped too. Equal
// text means that writing the binary lost nothing that a dump shows. A file that cannot be read
// ends the whole test, while a mere difference lets the remaining pairs run.
TEST_F(Samples, EverySourceSurvivesWriteDumpAndCompare) {
    const std::pair<const char*, const char*> samples[] = {
        {"tools.json", "tools.ani"},
        {"battleicon.json", "animation/tools/battleicon.ani"},
        {"skill2001.json", "var/skill/ani/2001.ani"},
        {"game.json", "game/game.ani"},
        {"home1.json", "animation/home/home1.ani"},
        {"equipEffect.json", "animation/tools/equipEffect.ani"},
        {"mapicon.json", "animation/tools/mapicon.ani"},
        {"text.json", "game/text.ani"},
        {"skill_effects.json", "game/skill.ani"},
        {"skill_icon.json", "game/skill_icon.ani"},
        {"piao.json", "game/piao.ani"},
        {"attack_effect.json", "game/specialAttackEffect.ani"},
        {"fighter.json", "var/animation/hero/ani/1011.ani"},
        {"clearing.json", "animation/tools/clearing.ani"},
        {"newbie.json", "animation/newbie/newbie.ani"},
    };
    int checked = 0;
    for (const auto& [source, output] : samples) {
        SCOPED_TRACE(source);
        anipack::Package package;
        std::string error, dump;
        ASSERT_TRUE(
            anipack::readSourceFile(std::string(RILO_SOURCE_DIR "/assets/src/ani/") + source, package, error))
            << error;
        ASSERT_TRUE(anipack::dumpFile(std::string(RILO_TEST_PACKAGE_DIR "/") + output, dump, error)) << error;
        EXPECT_EQ(dump, anipack::dumpPackage(package));
        ++checked;
    }
    // Guards the hand-kept list above: it has 15 pairs, so a sixteenth .json in the folder makes
    // this 15 against 16 and fails. Only the folder itself is searched, not its subfolders.
    std::size_t sources = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RILO_SOURCE_DIR "/assets/src/ani"))
        sources += entry.path().extension() == ".json";
    EXPECT_EQ(static_cast<std::size_t>(checked), sources) << "a new source belongs in this list";
}

}  // namespace
