// Re-skinning a clip's atlas region, read back through the clip: every orientation, the overlap
// only, the private copy of a shared texture with its straight alpha kept.
#include <gtest/gtest.h>

#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "tests/ui/movieclip/MovieClipFixture.h"

using testing_support::aniBytesFromSource;
using testing_support::PixelGrid;
using testing_support::Rgba;
using testing_support::stageFromBytes;

namespace {

// Four 2 x 2 regions holding one picture stored in each turn, a two-frame clip and a
// half-transparent pixel.
const char* kAtlas = R"({"version": 2,
    "atlas": {"width": 10, "height": 2, "pictures": [
        {"name": "p0", "x": 0, "rotation": 0, "lines": %P%},
        {"name": "p1", "x": 2, "rotation": 90, "lines": %P%},
        {"name": "p2", "x": 4, "rotation": -90, "lines": %P%},
        {"name": "p3", "x": 6, "rotation": 180, "lines": %P%},
        {"name": "half", "x": 8, "lines": ["colour h ff000080", "colour c 00ffff40", "pixels", "hc", "ch"]}]},
    "clips": [
        {"name": "r0", "frames": [[{"picture": "p0", "at": [1, 1]}]]},
        {"name": "r1", "frames": [[{"picture": "p1", "at": [1, 1]}]]},
        {"name": "r2", "frames": [[{"picture": "p2", "at": [1, 1]}]]},
        {"name": "r3", "frames": [[{"picture": "p3", "at": [1, 1]}]]},
        {"name": "half", "frames": [[{"picture": "half", "at": [1, 1]}]]},
        {"name": "two", "frames": [[{"picture": "p0", "at": [1, 1]}], [{"picture": "p0", "at": [1, 1]}]]}]})";

// Puts the same picture into each of the four %P% places, so p0 to p3 differ only in how they are
// turned. The search restarts from the front after each replacement, which ends because the
// inserted text holds no %P% itself.
std::string atlasSource() {
    std::string source = kAtlas;
    const std::string picture =
        R"(["colour k 202020ff", "colour y c0c000ff", "colour m 800080ff", "colour o 008080ff", "pixels", "ky", "mo"])";
    for (auto at = source.find("%P%"); at != std::string::npos; at = source.find("%P%"))
        source.replace(at, 3, picture);
    return source;
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
// Row by row from the top left, as the lines "ky" and "mo" read: index 0 is (0, 0), 1 is (1, 0), 2
// is (0, 1) and 3 is (1, 1).
const Rgba kOriginal[4] = {
    {0x20, 0x20, 0x20, 255}, {0xc0, 0xc0, 0, 255}, {0x80, 0, 0x80, 255}, {0, 0x80, 0x80, 255}};

// Red and green on the top row, blue and white below. Four different colours mean that a wrong
// turn or a mirrored write moves at least one of them to another corner.
engine::Image* fourImage() {
    return engine::Image::createWithPixels(engine::ImagePixels{
        2, 2, true, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}});
}

// Every test loads its own stages, and draw() shows one clip of a stage at a time, so a changed
// region is judged by what the clip shows and not by the texture's raw bytes.
class Reskin : public movieclip_test::MovieClipRenderTest {
protected:
    void SetUp() override {
        movieclip_test::MovieClipRenderTest::SetUp();
        director()->setContentScaleFactor(1);
        bytes = aniBytesFromSource(atlasSource());
    }
    // The clip drawn alone at scale 1 over (0, 0) to (2, 2).
    PixelGrid draw(QFXMovieClipStage* stage, const std::string& clip, Rgba clear = {0, 0, 0, 0}) {
        // Clips left by an earlier draw would otherwise cover the same 2 x 2 pixels as the new
        // one.
        for (QFXMovieClipInstance* instance : stage->getMovieClipInstances()) instance->removeSelf();
        stage->update(0);
        QFXMovieClipInstance* instance = stage->createMovieClipInstanceByName(clip);
        EXPECT_NE(instance, nullptr) << clip;
        // The check above cannot be an ASSERT, since gtest's fatal assertions need a function
        // returning void. A missing clip is therefore recorded as a failure and skipped here, and
        // the empty stage is still rendered.
        if (instance) instance->setScale(1);
        return render(stage, 2, 2, clear);
    }
    // Stages made from these bytes under the same path start out with one common texture, which
    // the sharing tests depend on.
    std::vector<uint8_t> bytes;
};

// The first three checks prove that drawing undoes the stored turn before anything is replaced.
// All four clips use one stage but separate regions, so a write that spilled over its region would
// also spoil the "before" colours of a later clip.
TEST_F(Reskin, AnImageLandsUprightInEveryOrientation) {
    QFXMovieClipStage* stage = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_NE(stage, nullptr);
    for (const char* clip : {"r0", "r1", "r2", "r3"}) {
        SCOPED_TRACE(clip);
        auto before = draw(stage, clip);
        EXPECT_EQ(before.at(0, 0), kOriginal[0]);
        EXPECT_EQ(before.at(1, 0), kOriginal[1]);
        EXPECT_EQ(before.at(0, 1), kOriginal[2]);
        stage->replaceMovieClip(clip, fourImage());
        auto after = draw(stage, clip);
        EXPECT_EQ(after.at(0, 0), kRed);
        EXPECT_EQ(after.at(1, 0), kGreen);
        EXPECT_EQ(after.at(0, 1), kBlue);
        EXPECT_EQ(after.at(1, 1), kWhite);
    }
    EXPECT_FALSE(stage->isTextureShared()) << "the shared texture was copied before the first write";
}

// "two" shows p0 in both of its frames, the same picture as "r0", so a write made through it would
// be visible in "r0". That is why the comparison draws "r0" and not the clip that was named in the
// call.
TEST_F(Reskin, AClipOfTwoFramesOrAnAbsentOneChangesNothing) {
    QFXMovieClipStage* stage = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_NE(stage, nullptr);
    auto before = draw(stage, "r0");
    stage->replaceMovieClip("two", fourImage());
    stage->replaceMovieClip("absent", fourImage());
    EXPECT_EQ(draw(stage, "r0").bytes, before.bytes);
    EXPECT_TRUE(stage->isTextureShared()) << "nothing written, nothing copied";
}

TEST_F(Reskin, ASmallerImageWritesOnlyTheOverlap) {
    QFXMovieClipStage* stage = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_NE(stage, nullptr);
    // No alpha channel here, so one pixel is three bytes. It must still come out opaque, as kBlue
    // has alpha 255.
    auto* dot = engine::Image::createWithPixels(engine::ImagePixels{1, 1, false, {0, 0, 255}});
    for (const char* clip : {"r0", "r1", "r2", "r3"}) {
        SCOPED_TRACE(clip);
        // The dot belongs at the top left of the upright picture, which is another corner of the
        // stored region when the picture is turned: at 180 degrees it is the bottom right one. The
        // three other pixels must keep their old colours, so a small image is not stretched.
        stage->replaceMovieClip(clip, dot);
        auto after = draw(stage, clip);
        EXPECT_EQ(after.at(0, 0), kBlue) << "the picture's top-left pixel";
        EXPECT_EQ(after.at(1, 0), kOriginal[1]);
        EXPECT_EQ(after.at(0, 1), kOriginal[2]);
        EXPECT_EQ(after.at(1, 1), kOriginal[3]);
    }
}

TEST_F(Reskin, ALargerImageIsScaledToTheRegion) {
    QFXMovieClipStage* stage = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_NE(stage, nullptr);
    std::vector<uint8_t> green;
    // Sixteen equal pixels for the 4 x 4 image. With a single colour the result does not depend on
    // how the scaling picks or blends its samples.
    for (int i = 0; i < 16; ++i) green.insert(green.end(), {0, 255, 0, 255});
    stage->replaceMovieClip("r1", engine::Image::createWithPixels(engine::ImagePixels{4, 4, true, green}));
    auto after = draw(stage, "r1");
    EXPECT_EQ(after.at(0, 0), kGreen);
    EXPECT_EQ(after.at(1, 1), kGreen);
}

// Goes through the overloads taking a file name and a sprite. The PNG holds the same four colours
// as fourImage(), so the same corners can be expected.
TEST_F(Reskin, FilesAndSpritesReskinLikeImages) {
    QFXMovieClipStage* stage = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_NE(stage, nullptr);
    const std::string file =
        writePng("four.png", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    stage->replaceMovieClip("r2", file);
    EXPECT_EQ(draw(stage, "r2").at(1, 0), kGreen);
    stage->replaceMovieClip("r0", "missing.png");
    EXPECT_TRUE(logs().mentions("no re-skin image missing.png"));

    engine::Sprite* sprite = engine::Sprite::create(file);
    ASSERT_NE(sprite, nullptr);
    // Far outside a 2 x 2 picture, so a sprite drawn at its own position would miss the region.
    // The corner colours below show that its place does not matter, and the position must read the
    // same afterwards.
    sprite->setPosition(40, 50);
    stage->replaceMovieClip("r3", sprite);
    EXPECT_EQ(sprite->getPosition(), engine::Point(40, 50)) << "restored";
    auto after = draw(stage, "r3");
    EXPECT_EQ(after.at(0, 0), kRed);
    EXPECT_EQ(after.at(1, 1), kWhite);
}

TEST_F(Reskin, ASharedTextureIsCopiedWithItsStraightAlphaAndOthersKeepTheOriginal) {
    QFXMovieClipStage* mine = stageFromBytes(bytes, "/pkg/skin.ani");
    QFXMovieClipStage* theirs = stageFromBytes(bytes, "/pkg/skin.ani");
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ(mine->getTexture(), theirs->getTexture());
    // Drawn over opaque black, so that a change of alpha shows in the blended colour. The top-left
    // pixel of "half" is ff000080, which is red 255 with alpha 0x80 = 128, the same values as the
    // translucent image below.
    auto halfBefore = draw(mine, "half", {0, 0, 0, 255});
    // A half-transparent red re-skinned pixel draws like the atlas's own half-transparent red.
    auto* translucent = engine::Image::createWithPixels(
        engine::ImagePixels{2, 2, true, {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128}});
    // The first write separates this stage from the shared texture. Were the copy premultiplied on
    // the way, the untouched "half" region would draw darker than before.
    mine->replaceMovieClip("r0", translucent);
    EXPECT_NE(mine->getTexture(), theirs->getTexture());
    EXPECT_FALSE(mine->isTextureShared());
    EXPECT_FALSE(mine->isTextureFromCache());
    EXPECT_EQ(draw(mine, "half", {0, 0, 0, 255}).bytes, halfBefore.bytes) << "the copy kept every byte";
    EXPECT_EQ(draw(mine, "r0", {0, 0, 0, 255}).at(0, 0), halfBefore.at(0, 0));
    EXPECT_EQ(draw(theirs, "r0").at(0, 0), kOriginal[0]);
    EXPECT_EQ(QFXMemTextureCache::size(), 1u) << "the other stage still holds the cached original";
}

// The last two numbers of each vertex are the place in the texture. "out" spans 2 to 3 where a 2 x
// 2 texture ends at 2, "flat" has no area, and "wild" uses 1e30, a value that fits no int.
TEST_F(Reskin, ARegionOutsideTheTextureOrEmptyChangesNothing) {
    // An old file's raw coordinates, over a texture the caller gives.
    const auto old = aniBytesFromSource(R"({"version": 0, "clips": [
        {"name": "out", "frames": [[{"vertices": [[0,0,0,2,2],[0,0,0,2,3],[0,0,0,3,2],[0,0,0,3,3]]}]]},
        {"name": "flat", "frames": [[{"vertices": [[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0],[0,0,0,0,0]]}]]},
        {"name": "wild", "frames": [[{"vertices": [[0,0,0,1e30,0],[0,0,0,0,1],[0,0,0,-1e30,0],[0,0,0,1,1]]}]]}]})");
    QFXStreamData stream(old.data(), old.size());
    QFXMovieClipStage* stage = QFXMovieClipStage::createWithANIAndTexture(
        &stream,
        engine::Texture2D::createWithPixels(engine::ImagePixels{2, 2, true, std::vector<uint8_t>(16, 0x20)}),
        false, "/pkg/old.ani");
    ASSERT_NE(stage, nullptr);
    for (const char* clip : {"out", "flat", "wild"}) {
        // Without this the message logged for the first clip would satisfy the check for the other
        // two.
        logs().clear();
        stage->replaceMovieClip(clip, fourImage());
        EXPECT_TRUE(logs().mentions("re-skin region empty or outside the texture")) << clip;
    }
}

TEST_F(Reskin, AnEmbeddedTextureGoesWithTheLastStageThatHeldIt) {
    engine::Retained<QFXMovieClipStage> first(stageFromBytes(bytes, "/pkg/skin.ani"));
    engine::Retained<QFXMovieClipStage> second(stageFromBytes(bytes, "/pkg/skin.ani"));
    // Lets go of the pool's references, so that the two Retained handles decide how long the
    // stages live. Otherwise the texture could outlast second.reset() and the last check would
    // fail.
    drainPool();
    ASSERT_TRUE(first && second);
    // Kept as a plain number because the stages are gone by the time it is asked about. After the
    // first reset the second stage still keeps the GL texture alive.
    const GLuint name = first->getTexture()->getName();
    ASSERT_NE(name, 0u);
    first.reset();
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
    second.reset();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

}  // namespace
