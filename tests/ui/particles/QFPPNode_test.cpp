/*
 * Checks how sequence nodes are built from a data file with numbered images, or from a zip package
 * holding both. Tests write the bytes, call a factory and look at the node, the log and the
 * texture cache. Parsed draws are cached by path and outlive their node, so the choice of file
 * name decides whether a test reads the disk or gets an earlier result. Damaged input is made by
 * cutting or patching a file that the converter wrote and that is known to load.
 */
#include "ui/particles/QFPPNode.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/ui/particles/SequenceFiles.h"
#include "ui/particles/QFPPCreator.h"

namespace {

using namespace seqfiles;

const char* const kNullLine = "QFPPNode::createWithANIFileAndTextureFile is null";

class SequenceFactoryTest : public testing_support::EngineFixture {
protected:
    void TearDown() override {
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    std::shared_ptr<QFPPNode> load(const std::string& file, const std::string& name = "s.pd") {
        // Writing to a path that has loaded before changes only the disk, not the cached draws, so
        // tests that need a new read pass another name.
        dir.write(name, file);
        return QFPPNode::createWithANIFileAndTextureFile(dir.file(name), dir.file("img"));
    }

    testing_support::TempDir dir;
};

// Two draws on two textures.
std::vector<Draw> goodDraws() {
    return {{0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, {quad(0, 0, 4, 4), quad(4, 4, 8, 8)}},
            {3, GL_ONE, GL_ONE, 1, {quad(1, 1, 2, 2, {10, 20, 30, 40})}}};
}

// The bytes of a varint and a few more, as a file that starts with a hostile count.
std::string countThenBytes(int count) {
    CodecOutputBuffer out;
    out.write(count);
    // The six extra bytes are far fewer than a huge count promises, yet they keep the file from
    // ending right after the count.
    for (int i = 0; i < 6; ++i) out.write(static_cast<char>(1));
    return std::string(out.data, static_cast<std::size_t>(out.position));
}

// A two-texture effect, as the pre-renderer writes it: the file the bad cases cut and patch.
const char* const kTwoTextures = R"(pyro 1
texture disc 4
texture square 4
emitter a
  burst 2
  life 0.05 0.05
end
emitter b-D:0.02;
  texture 1
  blend 4 1
  burst 1
  life 0.05 0.05
end
)";

// The written file with one header field changed and every other byte kept.
std::string patched(const std::string& file, int draw, const std::function<void(t_draw_key&)>& patch) {
    PdDraws draws;
    std::string error;
    EXPECT_TRUE(pd::readDraws(file.data(), file.size(), draws, error)) << error;
    std::vector<t_draw_key> headers;
    for (const auto& d : draws) headers.push_back(*d);
    // Writing the headers with no vertices gives the length of the header part, and whatever
    // follows it in the file is vertex data. This has to be measured before the patch, since a
    // changed value can take a different number of bytes as a varint.
    const std::size_t headerBytes = pd::writeFile(headers, CodecOutputBuffer()).size();
    CodecOutputBuffer vertices;
    vertices.write(file.data() + headerBytes, static_cast<int>(file.size() - headerBytes), true);
    // The index is not checked, so it must be below the number of draws in the file. The vertices
    // stay as they were, which is how a patched quad count comes to disagree with them.
    patch(headers[static_cast<std::size_t>(draw)]);
    return pd::writeFile(headers, vertices);
}

TEST_F(SequenceFactoryTest, LoadsDrawsAndEveryFrameImage) {
    writeImages(dir, "img", 2);
    auto node = load(pdFile(goodDraws()));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->getDraws().size(), 2u);
    EXPECT_EQ(node->getDraws()[1]->quadCount, 1);
    EXPECT_EQ(node->getLastFrame(), 3);
    // The count follows from the highest texture index used, 1 + 1 = 2, so index 2 is the first
    // one out of range.
    EXPECT_EQ(node->getTextureCount(), 2u);
    EXPECT_NE(node->getTexture(1), nullptr);
    EXPECT_EQ(node->getTexture(2), nullptr);
}

TEST_F(SequenceFactoryTest, SequencesOfOnePathShareTheirDraws) {
    writeImages(dir, "img", 2);
    auto first = load(pdFile(goodDraws()));
    ASSERT_TRUE(first);
    // Cached for ever under the caller's path: a changed file is not read again.
    auto second = load(framesFile({7}));
    ASSERT_TRUE(second);
    // Equal addresses prove sharing; equal contents could also come from a second parse.
    EXPECT_EQ(&first->getDraws(), &second->getDraws());
}

TEST_F(SequenceFactoryTest, BadFilesGiveAnEmptyPointerAndAreNotCached) {
    testing_support::TempDir effects;
    effects.write("two.pyro", kTwoTextures);
    engine::Retained<QFPPCreator> creator(QFPPCreator::createStandalone());
    ASSERT_TRUE(creator->convert(effects.file("two.pyro"), dir.file("img"), nullptr, nullptr, 1.0f / 60));
    creator->handle();
    ASSERT_EQ(creator->getFailedCount(), 0);
    const std::string good = dir.read("img.pd");
    // Proves that the data and its images load, so the failures below come from the changed bytes.
    // It uses another name because loading it as s.pd would cache it and every bad case would then
    // succeed.
    ASSERT_TRUE(load(good, "check.pd"));
    ASSERT_GE(good.size(), 30u);

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"draw count 2147483647", countThenBytes(2147483647)},
        {"negative draw count", countThenBytes(-1)},
        {"zero draws", countThenBytes(0)},
        {"quad count 2147483647", patched(good, 0, [](t_draw_key& h) { h.quadCount = 2147483647; })},
        {"negative quad count", patched(good, 0, [](t_draw_key& h) { h.quadCount = -1; })},
        {"negative frame", patched(good, 1, [](t_draw_key& h) { h.frame = -1; })},
        {"frame 36001", patched(good, 1, [](t_draw_key& h) { h.frame = 36001; })},
        {"negative texture index", patched(good, 1, [](t_draw_key& h) { h.textureIndex = -1; })},
        {"texture index 1000", patched(good, 1, [](t_draw_key& h) { h.textureIndex = 1000; })},
        {"blend source 7", patched(good, 0, [](t_draw_key& h) { h.blendSrc = 7; })},
        {"blend destination 7", patched(good, 1, [](t_draw_key& h) { h.blendDst = 7; })},
    };
    // Every cut from 0 bytes to one short of the whole is tried; the full length is left out
    // because it is valid.
    for (std::size_t n = 0; n < good.size(); ++n) cases.push_back({"prefix", good.substr(0, n)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " of " + std::to_string(c.bytes.size()) + " bytes");
        // Clears the line left by the previous case, which would otherwise satisfy the log check
        // for this one.
        logs().clear();
        EXPECT_FALSE(load(c.bytes));
        EXPECT_TRUE(logs().mentions(kNullLine));
    }
    // Nothing was cached: the repaired file at the same path loads.
    auto repaired = load(good);
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->getTextureCount(), 2u);
}

TEST_F(SequenceFactoryTest, MissingFileGivesAnEmptyPointerAndALaterFileLoads) {
    writeImages(dir, "img", 1);
    EXPECT_FALSE(QFPPNode::createWithANIFileAndTextureFile(dir.file("late.pd"), dir.file("img")));
    EXPECT_TRUE(logs().mentions(kNullLine));
    EXPECT_TRUE(load(framesFile({0}), "late.pd"));
}

TEST_F(SequenceFactoryTest, AHighTextureIndexNeedsEveryImageBelowIt) {
    // The single draw uses texture index 2, yet images 0 and 1 must exist as well: textures are
    // loaded as an unbroken run from 0.
    const std::string file = pdFile({{0, GL_ONE, GL_ZERO, 2, {quad(0, 0, 1, 1)}}});
    writeImages(dir, "img", 3);
    auto node = load(file);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getTextureCount(), 3u);
    node.reset();

    std::remove(dir.file("img001.png").c_str());
    // The removed image would still be found in the cache, so the cache is emptied to force the
    // next load back to the disk.
    engine::TextureCache::getInstance().removeAllTextures();
    logs().clear();
    EXPECT_FALSE(load(file, "other.pd"));
    EXPECT_TRUE(logs().mentions(kNullLine));
    EXPECT_TRUE(logs().mentions("img001.png"));
    // The image that did load is held by the cache alone.
    engine::Texture2D* first = engine::TextureCache::getInstance().addImage(dir.file("img000.png"));
    ASSERT_NE(first, nullptr);
    drainPool();
    // One reference is the cache's own. A second would mean that the failed load had kept the
    // image it loaded before reaching the missing one.
    EXPECT_EQ(first->retainCount(), 1u);
}

TEST_F(SequenceFactoryTest, ZipPackageKeysItsTexturesByPackageAndEntry) {
    writeImages(dir, "z", 1);
    const std::string png = dir.read("z000.png");
    dir.write("pack.zip", zipOf({{"particle", framesFile({0, 2})}, {"image000.png", png}}));
    const std::string zip = dir.file("pack.zip");
    auto node = QFPPNode::createWithANIZipFile(zip);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getDraws().size(), 2u);
    // The package path is part of the key, so two packages that both hold image000.png do not get
    // each other's texture.
    engine::Texture2D* keyed = engine::TextureCache::getInstance().textureForKey(zip + ":image000.png");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(node->getTexture(0), keyed);
}

TEST_F(SequenceFactoryTest, ZipWithoutDataFailsAndKeepsFailing) {
    writeImages(dir, "z", 1);
    const std::string png = dir.read("z000.png");
    dir.write("empty.zip", zipOf({{"image000.png", png}}));
    const std::string zip = dir.file("empty.zip");
    EXPECT_FALSE(QFPPNode::createWithANIZipFile(zip));
    // The empty result is remembered: even a package that gains its data stays empty.
    dir.write("empty.zip", zipOf({{"particle", framesFile({0})}, {"image000.png", png}}));
    EXPECT_FALSE(QFPPNode::createWithANIZipFile(zip));
}

TEST_F(SequenceFactoryTest, ZipBadDataOrMissingImageFails) {
    writeImages(dir, "z", 1);
    const std::string png = dir.read("z000.png");
    const std::string good = framesFile({0});
    // One byte short is enough to spoil the data. Each package here has its own name, so a
    // remembered result cannot decide the outcome of another.
    dir.write("bad.zip", zipOf({{"particle", good.substr(0, good.size() - 1)}, {"image000.png", png}}));
    EXPECT_FALSE(QFPPNode::createWithANIZipFile(dir.file("bad.zip")));
    dir.write("noimage.zip", zipOf({{"particle", good}}));
    EXPECT_FALSE(QFPPNode::createWithANIZipFile(dir.file("noimage.zip")));
    // A package not there yet is not remembered as empty.
    const std::string late = dir.file("late.zip");
    EXPECT_FALSE(QFPPNode::createWithANIZipFile(late));
    dir.write("late.zip", zipOf({{"particle", good}, {"image000.png", png}}));
    EXPECT_TRUE(QFPPNode::createWithANIZipFile(late));
}

TEST_F(SequenceFactoryTest, SequencesComeFromFilesOnly) {
    writeImages(dir, "img", 1);
    auto node = load(framesFile({0}));
    ASSERT_TRUE(node);
    // Even a node that has already loaded from a file answers false here.
    EXPECT_FALSE(node->initWithQFPPCreator(nullptr));
}

}  // namespace
