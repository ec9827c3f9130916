/*
 * Tests the conversion of .pyro effects into recorded sequences, a .pd file plus numbered PNG
 * textures. The first tests drive the recording device and the PNG writer directly; the rest go
 * through QFPPCreator, where convert queues a task, handle carries out the queued work and a later
 * tick or deliver reports it. Most tests use a standalone creator and call handle themselves, so
 * everything happens on the test's thread in a known order; one test runs the shared creator with
 * its live worker. Results are judged by the files on disk and by loading them again as a
 * QFPPNode.
 */
#include "ui/particles/QFPPCreator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/GameData.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "pvp/codec/CodecMaps.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"
#include "tests/ui/particles/ParticleFixture.h"
#include "ui/particles/PPGraphics.h"
#include "ui/particles/QFPPLayer.h"

namespace {

namespace fs = std::filesystem;
using namespace PyroParticles::PyroGraphics;

// Ends by itself: both emitters only burst and their particles are short-lived. Each emitter has
// its own texture, so a full recording needs two images, and the fixed seeds let two conversions
// be compared byte by byte.
const char* const kFinite = R"(pyro 1
texture disc 8
texture square 4 255 0 0 255
emitter puff
  texture 0
  blend 4 1
  burst 3
  life 0.1 0.1
  speed 30 30
  seed 2
end
emitter late-D:0.05;
  texture 1
  burst 2
  life 0.05 0.05
  seed 3
end
)";

// A rate with no emission time never runs out, so only the recording cap can end this one.
const char* const kLooping = R"(pyro 1
texture disc 4
emitter loop
  rate 30
  life 0.2 0.2
  seed 1
end
)";

// Gives each test a fresh data directory, a separate directory for absolute outputs, both effects
// in the search path and a creator that works only when told to.
class CreatorTest : public testing_support::ParticleFixture {
protected:
    void SetUp() override {
        testing_support::ParticleFixture::SetUp();
        GameData::resetInstance();
        GameData::getInstance()->dataDirectory = data.path().substr(0, data.path().size() - 1);
        writeEffect("finite.pyro", kFinite);
        writeEffect("loop.pyro", kLooping);
        creator = QFPPCreator::createStandalone();
    }
    // Creators go first, while the texture cache, the game data and the particle context they may
    // use still exist. The write fault is set through a static function and would otherwise carry
    // over into the next test.
    void TearDown() override {
        creator.reset();
        QFPPCreator::destroyInstance();
        engine::FileUtils::setWriteFaultForTesting(engine::FileUtils::WriteFault::None);
        engine::TextureCache::destroyInstance();
        GameData::resetInstance();
        testing_support::ParticleFixture::TearDown();
    }

    // Paths relative to `dir`, sorted so that they can be compared with a literal list. A
    // directory that does not exist gives an empty list.
    std::vector<std::string> filesIn(const std::string& dir) const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir, ignored))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir data;
    testing_support::TempDir out;
    engine::Retained<QFPPCreator> creator;
};

// Feeds the recording device renders of known quads.
struct Feed {
    // Declared first and so destroyed last, after the destructor body has deleted the buffer and
    // textures it created.
    QFCreatorGraphics device;
    IVertexBuffer2* buffer = nullptr;
    ITexture* textures[2] = {};

    Feed() {
        // The 24 bytes of a vertex are 12 of position, 4 of colour and 8 of texture coordinates,
        // the offsets that render writes to.
        device.CreateVertexBuffer2(&buffer, 64, 24, VF_POSITION | VF_DIFFUSE | VF_TEXCOORD, 0);
        std::vector<unsigned char> pixels(4 * 4 * 4, 200);
        for (ITexture*& t : textures) {
            CBitmap bitmap(pixels.data(), 4, 4, BITMAP_RGBA);
            device.CreateTexture(&t, &bitmap, 0);
        }
    }
    ~Feed() {
        delete buffer;
        for (ITexture* t : textures) delete t;
    }
    // `quads` quads at x offset `x`, colour from the index, the kit's corner order and coordinates.
    void render(int quads, float x) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(quads) * 4 * 24);
        for (int v = 0; v < quads * 4; ++v) {
            unsigned char* at = &bytes[static_cast<std::size_t>(v) * 24];
            const int j = v % 4;
            // v runs on across the quads: with x = 200, vertex 5 gets position (205, 10) and red
            // 5.
            const float xyz[3] = {x + v, float(v * 2), 0};
            const unsigned char rgba[4] = {static_cast<unsigned char>(v), 1, 2, 255};
            // Corners 0 to 3 get (0,0), (1,0), (1,1) and (0,1).
            const float uv[2] = {float(j == 1 || j == 2), float(j >= 2)};
            std::memcpy(at, xyz, 12);
            std::memcpy(at + 12, rgba, 4);
            std::memcpy(at + 16, uv, 8);
        }
        // Each call overwrites the buffer from its start, so earlier quads survive only in what
        // the device recorded.
        buffer->CopyBufferSubData(bytes.data(), 0, static_cast<int>(bytes.size()), 0);
        device.RenderQuads2(buffer, 0, quads, 0);
    }
};

// The first two renders share frame, blend and texture and merge into one draw of 2 + 1 = 3 quads.
// The new texture starts the second draw, the new frame and blend the third.
TEST(CreatorDevice, RecordsRunsOfOneFrameBlendAndTextureAsOneDraw) {
    Feed feed;
    feed.device.SetBlendFunc(IDevice::BLEND_SRC_ALPHA, IDevice::BLEND_ONE);
    feed.device.SetTexture(0, feed.textures[0]);
    feed.render(2, 0);
    feed.render(1, 100);
    feed.device.SetTexture(0, feed.textures[1]);
    feed.render(3, 200);
    feed.device.frame = 4;
    feed.device.SetBlendFunc(IDevice::BLEND_DST_COLOR, IDevice::BLEND_ONE_MINUS_SRC_ALPHA);
    feed.render(1, 300);

    const auto& draws = feed.device.getDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].quadCount, 3);
    EXPECT_EQ(draws[0].textureIndex, 0);
    EXPECT_EQ(draws[0].blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(draws[0].blendDst, GL_ONE);
    EXPECT_EQ(draws[1].textureIndex, 1);
    EXPECT_EQ(draws[1].quadCount, 3);
    EXPECT_EQ(draws[2].frame, 4);
    EXPECT_EQ(draws[2].blendSrc, GL_DST_COLOR);

    // Written and read back: exactly what was recorded.
    const std::string file = pd::writeFile(draws, feed.device.getVertices());
    PdDraws back;
    std::string error;
    ASSERT_TRUE(pd::readDraws(file.data(), file.size(), back, error)) << error;
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i]->frame, draws[i].frame);
        EXPECT_EQ(back[i]->blendSrc, draws[i].blendSrc);
        EXPECT_EQ(back[i]->blendDst, draws[i].blendDst);
        EXPECT_EQ(back[i]->textureIndex, draws[i].textureIndex);
        EXPECT_EQ(back[i]->quadCount, draws[i].quadCount);
    }
    const t_one_draw& second = *back[1];
    // Vertex 5 of the draw is corner 1 of its second quad. Indices start again at each draw, so
    // the three quads of the first do not shift it.
    EXPECT_EQ(second.vertices[5].x, 205.0f);
    EXPECT_EQ(second.vertices[5].y, 10.0f);
    EXPECT_EQ(second.vertices[5].r, 5);
    EXPECT_EQ(second.vertices[5].g, 1);
    EXPECT_EQ(second.vertices[5].u, 1.0f);
    EXPECT_EQ(second.vertices[5].v, 0.0f);
    EXPECT_EQ(second.vertices[6].v, 1.0f);
    EXPECT_EQ(feed.device.getImages().size(), 2u);
    // 4 x 4 pixels of 4 bytes each.
    EXPECT_EQ(feed.device.getImages()[1].pixels.size(), 64u);
}

// A render without a texture is counted and logged but not recorded. An unknown blend factor is
// logged too, yet the render after it is kept, with GL_ONE_MINUS_SRC_ALPHA where the bad factor
// stood.
TEST(CreatorDevice, RendersWithoutATextureAndBadFactorsAreLogged) {
    testing_support::LogCapture logs;
    Feed feed;
    feed.device.SetTexture(0, nullptr);
    feed.render(1, 0);
    EXPECT_TRUE(feed.device.getDraws().empty());
    EXPECT_EQ(feed.device.getUntexturedRenders(), 1);
    EXPECT_TRUE(logs.mentions("without a texture"));
    feed.device.SetTexture(0, feed.textures[0]);
    feed.device.SetBlendFunc(IDevice::BLEND_ONE, static_cast<IDevice::EBlend>(9));
    EXPECT_TRUE(logs.contains("ERROR "));
    feed.render(1, 0);
    ASSERT_EQ(feed.device.getDraws().size(), 1u);
    EXPECT_EQ(feed.device.getDraws()[0].blendSrc, GL_ONE);
    EXPECT_EQ(feed.device.getDraws()[0].blendDst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST(CreatorImages, SavePngImageRefusesWhatCannotBeAnImage) {
    testing_support::TempDir dir;
    // Exactly one 2 x 2 image at 4 bytes a pixel, the size used in the call that has to succeed.
    const std::vector<char> pixels(16, 'x');
    EXPECT_FALSE(savePngImage(dir.file("a.png").c_str(), nullptr, 2, 2));
    EXPECT_FALSE(savePngImage(dir.file("a.png").c_str(), pixels.data(), 0, 2));
    EXPECT_FALSE(savePngImage(dir.file("a.png").c_str(), pixels.data(), 2, -1));
    // 65536 x 65536 is 2^32, which wraps to 0 in 32-bit arithmetic, so a size check on the wrapped
    // product would let it pass.
    EXPECT_FALSE(savePngImage(dir.file("a.png").c_str(), pixels.data(), 65536, 65536));
    EXPECT_FALSE(fs::exists(dir.file("a.png")));
    EXPECT_TRUE(savePngImage(dir.file("a.png").c_str(), pixels.data(), 2, 2));
    EXPECT_TRUE(fs::exists(dir.file("a.png")));
}

TEST_F(CreatorTest, ConvertedEffectLoadsAsASequenceAndIsDeterministic) {
    const std::string prefix = out.file("finite");
    ASSERT_TRUE(creator->convert("finite.pyro", prefix, nullptr, nullptr, 1.0f / 60));
    creator->handle();
    EXPECT_EQ(creator->getFailedCount(), 0);
    // The prefix names every output: the sequence adds .pd, the textures a three-digit index and
    // .png.
    EXPECT_EQ(filesIn(out.path()), (std::vector<std::string>{"finite.pd", "finite000.png", "finite001.png"}));
    const std::string first = out.read("finite.pd");

    auto node = QFPPNode::createWithANIFileAndTextureFile(prefix + ".pd", prefix);
    ASSERT_TRUE(node);
    const PdDraws& draws = node->getDraws();
    ASSERT_FALSE(draws.empty());
    ASSERT_LT(draws.size(), 64u);
    // The first byte is the mapped draw count, compared directly only because the count was
    // asserted to be below 64.
    EXPECT_EQ(static_cast<unsigned char>(first[0]), WRITE_MAP[draws.size()]);
    EXPECT_EQ(draws[0]->frame, 0);
    EXPECT_EQ(draws[0]->blendSrc, GL_SRC_ALPHA);
    EXPECT_EQ(draws[0]->blendDst, GL_ONE);
    EXPECT_EQ(draws[0]->quadCount, 3);
    bool usesSecondTexture = false;
    for (const auto& d : draws) usesSecondTexture = usesSecondTexture || d->textureIndex == 1;
    EXPECT_TRUE(usesSecondTexture);
    EXPECT_EQ(node->getTextureCount(), 2u);

    // A different prefix is needed here, since repeating a finished output does not convert again.
    ASSERT_TRUE(creator->convert("finite.pyro", out.file("again"), nullptr, nullptr, 1.0f / 60));
    creator->handle();
    EXPECT_EQ(out.read("again.pd"), first);
    EXPECT_EQ(out.read("again000.png"), out.read("finite000.png"));
}

// A relative name is placed below pyro/ in the data directory, and missing folders such as fx are
// created on the way.
TEST_F(CreatorTest, RelativeOutputsLieUnderTheDataDirectory) {
    ASSERT_TRUE(creator->convert("finite.pyro", "fx/finite", nullptr, nullptr, 0.0f));
    creator->handle();
    EXPECT_EQ(filesIn(data.path()),
              (std::vector<std::string>{"pyro/fx/finite.pd", "pyro/fx/finite000.png", "pyro/fx/finite001.png"}));
}

// The refusal comes from convert itself, before anything is queued.
TEST_F(CreatorTest, WithoutADataDirectoryRelativeOutputsAndTheSharedCreatorAreRefused) {
    GameData::getInstance()->dataDirectory.clear();
    EXPECT_FALSE(creator->convert("finite.pyro", "finite", nullptr, nullptr, 0.0f));
    EXPECT_EQ(creator->getTaskCount(), 0u);
    EXPECT_EQ(QFPPCreator::sharedCreator(), nullptr);
    EXPECT_TRUE(logs().mentions("no data directory"));
    // An empty data directory joined with "/pyro" would point at the root of the file system.
    EXPECT_FALSE(fs::exists("/pyro"));
    // An absolute output needs none.
    EXPECT_TRUE(creator->convert("finite.pyro", out.file("abs"), nullptr, nullptr, 0.0f));
}

TEST_F(CreatorTest, CompletionComesOnceAtTheNextTickAndARepeatCompletesAtOnce) {
    // Ticking like the shared creator, without a worker to race the test's own pass.
    engine::Retained<QFPPCreator> ticking(QFPPCreator::createStandalone(true));
    QFPPCreator* shared = ticking.get();
    std::vector<std::string> completions;
    const std::thread::id main = std::this_thread::get_id();
    bool onMain = true;
    // Notes the thread of each call, so that a single delivery from elsewhere turns onMain false
    // for good.
    auto completion = [&](const std::string& output) {
        onMain = onMain && std::this_thread::get_id() == main;
        completions.push_back(output);
    };
    ASSERT_TRUE(shared->convert("finite.pyro", "finite", nullptr, completion, 0.0f));
    shared->handle();
    // handle has finished the conversion, but its completion waits for a tick.
    EXPECT_TRUE(completions.empty());
    step(1, 0.1);
    // The completion receives the resolved path, not the relative name given to convert.
    EXPECT_EQ(completions, std::vector<std::string>{data.file("pyro/finite")});
    step(3, 0.1);
    EXPECT_EQ(completions.size(), 1u);
    EXPECT_TRUE(onMain);

    ASSERT_TRUE(shared->convert("finite.pyro", "finite", nullptr, completion, 0.0f));
    // The output is already done, so convert calls the completion before it returns and adds no
    // task.
    EXPECT_EQ(completions.size(), 2u);
    EXPECT_EQ(shared->getTaskCount(), 1u);
    // Stopped while the locals captured by the completion still live; they are declared after
    // `ticking` and go before it.
    shared->stop();
}

TEST_F(CreatorTest, TheWorkerConvertsAndDestructionJoinsIt) {
    QFPPCreator* shared = QFPPCreator::sharedCreator();
    ASSERT_NE(shared, nullptr);
    // Getting the shared creator is enough to create the output folder; nothing has been converted
    // yet.
    EXPECT_TRUE(fs::is_directory(data.file("pyro")));
    int completions = 0;
    ASSERT_TRUE(shared->convert("finite.pyro", "worker", nullptr, [&](const std::string&) { ++completions; }, 0.0f));
    // The one wait on the live worker, with a bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shared->getDoneCount() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(shared->getDoneCount(), 1);
    // A tick that finds the lock taken by the worker leaves the delivery to the next one.
    for (int tick = 0; tick < 10 && completions == 0; ++tick) step(1, 0.1);
    // Two more ticks, to show that the completion is not delivered a second time.
    step(2, 0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(fs::exists(data.file("pyro/worker.pd")));
    const auto before = std::chrono::steady_clock::now();
    QFPPCreator::destroyInstance();
    // Woken, not left to finish its one-second wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(900));
}

// At 60 frames a second a cap of 0.5 s allows about 30 frames, hence a last frame from 28 to 30.
// Reaching the cap is logged but does not count as a failure, and the sequence is still written.
TEST_F(CreatorTest, ALoopingEffectStopsAtTheRecordingCap) {
    creator->setRecordingCap(0.5f);
    ASSERT_TRUE(creator->convert("loop.pyro", out.file("loop"), nullptr, nullptr, 1.0f / 60));
    creator->handle();
    EXPECT_EQ(creator->getFailedCount(), 0);
    EXPECT_TRUE(logs().mentions("recording cap"));
    auto node = QFPPNode::createWithANIFileAndTextureFile(out.file("loop.pd"), out.file("loop"));
    ASSERT_TRUE(node);
    EXPECT_LE(node->getLastFrame(), 30);
    EXPECT_GE(node->getLastFrame(), 28);
}

// convert accepts the task because a missing effect only shows once handle tries to load it. The
// task then counts as both done and failed, and its completion is never called.
TEST_F(CreatorTest, AMissingEffectFailsWritesNothingAndIsNeverReported) {
    int completions = 0;
    ASSERT_TRUE(creator->convert("missing.pyro", out.file("missing"), nullptr, [&](const std::string&) { ++completions; },
                                 0.0f));
    creator->handle();
    creator->deliver();
    EXPECT_TRUE(logs().contains("------------- error 192----------------"));
    EXPECT_EQ(creator->getFailedCount(), 1);
    EXPECT_EQ(creator->getDoneCount(), 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(filesIn(out.path()).empty());
    // Never retried, and a repeat is queued again rather than reported.
    creator->handle();
    EXPECT_EQ(creator->getFailedCount(), 1);
    ASSERT_TRUE(creator->convert("missing.pyro", out.file("missing"), nullptr, [&](const std::string&) { ++completions; },
                                 0.0f));
    EXPECT_EQ(completions, 0);
}

TEST_F(CreatorTest, ARejectedEffectFails) {
    // `sped` is no key of the format, and the loader refuses the whole effect for it.
    writeEffect("bad.pyro", "pyro 1\nemitter x\n  sped 3\nend\n");
    ASSERT_TRUE(creator->convert("bad.pyro", out.file("bad"), nullptr, nullptr, 0.0f));
    creator->handle();
    EXPECT_EQ(creator->getFailedCount(), 1);
    EXPECT_TRUE(filesIn(out.path()).empty());
}

TEST_F(CreatorTest, AFailedWriteLeavesNoSequenceAndNoTemporaryFile) {
    // Both rounds use the same prefix: a failed output is not remembered as finished, so the
    // second convert queues real work and the failures add up to 2.
    for (auto fault : {engine::FileUtils::WriteFault::Write, engine::FileUtils::WriteFault::Rename}) {
        engine::FileUtils::setWriteFaultForTesting(fault);
        ASSERT_TRUE(creator->convert("finite.pyro", out.file("w"), nullptr, nullptr, 0.0f));
        creator->handle();
        EXPECT_TRUE(filesIn(out.path()).empty());
    }
    EXPECT_EQ(creator->getFailedCount(), 2);
}

TEST_F(CreatorTest, ThePositionFunctionMovesTheEffect) {
    ASSERT_TRUE(creator->convert("finite.pyro", out.file("still"), nullptr, nullptr, 0.0f));
    ASSERT_TRUE(creator->convert("finite.pyro", out.file("moved"),
                                 [](float) { return engine::Point(100, 0); }, nullptr, 0.0f));
    // One call works through both queued tasks.
    creator->handle();
    auto still = QFPPNode::createWithANIFileAndTextureFile(out.file("still.pd"), out.file("still"));
    auto moved = QFPPNode::createWithANIFileAndTextureFile(out.file("moved.pd"), out.file("moved"));
    ASSERT_TRUE(still && moved);
    // Whole units each, so the shift is 100 give or take the rounding of either.
    EXPECT_NEAR(moved->getDraws()[0]->vertices[0].x, still->getDraws()[0]->vertices[0].x + 100, 1.0f);
    EXPECT_EQ(moved->getDraws()[0]->vertices[0].y, still->getDraws()[0]->vertices[0].y);
}

}  // namespace
