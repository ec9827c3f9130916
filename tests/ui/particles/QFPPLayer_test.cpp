/*
 * Checks the timing of sequences played by a layer: which frame events are posted on which step,
 * when completion comes and when the layer lets a sequence go. The sequence helper writes a small
 * file, loads it and registers observers that append to the shared list of posts. A test adds the
 * node to the layer, moves the clock with frameAt and compares the posts. Times passed to frameAt
 * must rise within a test, because each step is the difference from the previous one.
 */
#include "ui/particles/QFPPLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/TextureCache.h"
#include "tests/support/EngineFixture.h"
#include "tests/ui/particles/SequenceFiles.h"

namespace {

using namespace seqfiles;

// Steps of 1/64 s are exact in the clock and in float seconds, so frame boundaries fall where the
// table says.
constexpr double kTick = 1.0 / 64.0;

class SequenceLayerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeImages(dir, "img", 1);
        layer = QFPPLayer::create();
        scene()->addChild(layer, 0, 0);
    }
    void TearDown() override {
        // Drops the cached textures while the engine is still up, so the next test loads its
        // images afresh.
        engine::TextureCache::destroyInstance();
        EngineFixture::TearDown();
    }

    // A sequence of one-quad draws on the frames, every frame and the completion recorded in `posts`.
    std::shared_ptr<QFPPNode> sequence(const std::vector<int>& frames, const std::string& tag = "") {
        const std::string name = "s" + std::to_string(files++) + ".pd";
        dir.write(name, framesFile(frames));
        auto node = QFPPNode::createWithANIFileAndTextureFile(dir.file(name), dir.file("img"));
        EXPECT_TRUE(node);
        // A failed load is reported above; returning here keeps the loop below from dereferencing
        // the empty pointer.
        if (!node) return node;
        for (int f = 0; f <= node->getLastFrame(); ++f)
            node->addEnterFrameEvent(f, [this, tag](int, int frame) { posts.push_back(tag + "E" + std::to_string(frame)); });
        node->addCompleteEvent([this, tag](int) { posts.push_back(tag + "C"); });
        return node;
    }

    // Steps one frame that ends `seconds` after the start of the test's first frame.
    void frameAt(double seconds) {
        // A sequence's clock starts at its first draw, which is at the end of the first step, so
        // engine time runs one tick ahead of sequence time. The first call, with 0, steps 1/64 s;
        // a following call with 1/64 steps 1/64 - 1/64 + 1/64, again one tick.
        step(1, seconds - elapsed + kTick);
        elapsed = seconds + kTick;
    }

    long count(const std::string& post) const { return std::count(posts.begin(), posts.end(), post); }

    testing_support::TempDir dir;
    QFPPLayer* layer = nullptr;
    std::vector<std::string> posts;
    int files = 0;
    double elapsed = 0;
};

std::vector<std::string> enterFrames(int from, int to) {
    std::vector<std::string> list;
    for (int f = from; f <= to; ++f) list.push_back("E" + std::to_string(f));
    return list;
}

TEST_F(SequenceLayerTest, PlaysAtSixtyFramesPerSecondFromItsFirstDraw) {
    layer->addPPNode(sequence({0, 6, 20, 30}));
    struct Row {
        double seconds;  // after the first draw
        std::vector<std::string> posts;
        std::size_t sequencesAfter;
    };
    std::vector<std::string> last = enterFrames(30, 30);
    last.push_back("C");
    const Row rows[] = {
        {0, {"E0"}, 1},
        {kTick, {}, 1},                            // frame 0.94
        {kTick + 0.1, enterFrames(1, 6), 1},       // a 0.1 s gap: six frames at once, in order
        {31 * kTick, enterFrames(7, 29), 1},       // 0.484 s: frame 29
        {32 * kTick, last, 1},                     // 0.5 s: the last draw's frame completes it
        {33 * kTick, {}, 0},                       // and it leaves a frame later
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        posts.clear();
        frameAt(row.seconds);
        EXPECT_EQ(posts, row.posts);
        EXPECT_EQ(layer->getPPNodeCount(), row.sequencesAfter);
    }
}

TEST_F(SequenceLayerTest, RepeatTwicePlaysThreeTimes) {
    auto node = sequence({0, 3});
    node->setRepeat(2);
    layer->addPPNode(node);
    // The bound of 60 ticks makes a sequence that never ends fail the next check instead of
    // hanging the test.
    for (int i = 0; i < 60 && layer->getPPNodeCount() > 0; ++i) frameAt(i * kTick);
    EXPECT_EQ(layer->getPPNodeCount(), 0u);
    EXPECT_EQ(count("E0"), 3);
    EXPECT_EQ(count("C"), 3);
    EXPECT_EQ(node->getRepeat(), 0);
}

TEST_F(SequenceLayerTest, RepeatForEverLoopsUntilRepeatZero) {
    auto node = sequence({0, 3});
    node->setRepeat(-1);
    layer->addPPNode(node);
    int i = 0;
    for (; i < 200; ++i) frameAt(i * kTick);
    EXPECT_EQ(layer->getPPNodeCount(), 1u);
    const long loops = count("C");
    // Frame 3 is reached on the fourth tick of a pass (4 / 64 x 60 = 3.75). At most five ticks a
    // pass gives 200 / 5 = 40 completions.
    EXPECT_GE(loops, 40);
    // Ending the repeats does not cut the running pass short, so one more completion may still
    // arrive.
    node->setRepeat(0);
    for (int end = i + 60; i < end; ++i) frameAt(i * kTick);
    EXPECT_EQ(layer->getPPNodeCount(), 0u);
    EXPECT_LE(count("C"), loops + 1);
    EXPECT_GE(count("C"), loops);
}

TEST_F(SequenceLayerTest, FrameObserversBeyondTheEndAreCalledOnceAtTheLastFrame) {
    auto node = sequence({0, 30});
    std::vector<int> late, early;
    // Frames outside the sequence are clamped when the observer is added: 40 becomes the last
    // frame, 30, and -5 becomes 0. The log line for 40 is therefore there before anything plays.
    node->addEnterFrameEvent(40, [&](int, int frame) { late.push_back(frame); });
    node->addEnterFrameEvent(-5, [&](int, int frame) { early.push_back(frame); });
    EXPECT_TRUE(logs().mentions("frame 40"));
    layer->addPPNode(node);
    for (int i = 0; i < 60; ++i) frameAt(i * kTick);
    EXPECT_EQ(late, std::vector<int>{30});
    EXPECT_EQ(early, std::vector<int>{0});
    EXPECT_EQ(count("C"), 1);
}

TEST_F(SequenceLayerTest, DrawsWithoutQuadsNeitherDelayNorHoldTheEnd) {
    // The draw on frame 50 has no quads, so the last frame is 2. If it counted, the four ticks
    // below, which reach 3 / 64 x 60 = 2.81, would be far too few to complete.
    dir.write("z.pd", pdFile({{2, GL_ONE, GL_ZERO, 0, {quad(0, 0, 1, 1)}}, {50, GL_ONE, GL_ZERO, 0, {}}}));
    auto node = QFPPNode::createWithANIFileAndTextureFile(dir.file("z.pd"), dir.file("img"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getLastFrame(), 2);
    std::vector<int> frame5;
    node->addEnterFrameEvent(5, [&](int, int frame) { frame5.push_back(frame); });
    bool complete = false;
    node->addCompleteEvent([&](int) { complete = true; });
    layer->addPPNode(node);
    for (int i = 0; i < 4; ++i) frameAt(i * kTick);
    EXPECT_TRUE(complete);
    EXPECT_EQ(frame5, std::vector<int>{2});
}

TEST_F(SequenceLayerTest, ObserversMayDropTheirSequenceAndAddOthers) {
    auto first = sequence({0, 2}, "a");
    auto second = sequence({0, 1}, "b");
    // The references keep the observer from owning its own sequence; a captured copy of the
    // pointer would hold the node alive through itself. Both the list of sequences and the
    // ownership of the playing one change while the layer is in the middle of its events.
    first->addEnterFrameEvent(1, [&](int, int) {
        layer->addPPNode(second);
        // The layer is now the only owner of the sequence being played.
        first.reset();
        second.reset();
    });
    layer->addPPNode(first);
    for (int i = 0; i < 10; ++i) frameAt(i * kTick);
    EXPECT_EQ(layer->getPPNodeCount(), 0u);
    EXPECT_EQ(count("aC"), 1);
    EXPECT_EQ(count("bC"), 1);
    // The added sequence starts on the next frame, after the one that added it.
    const auto added = std::find(posts.begin(), posts.end(), "bE0");
    const auto addedBy = std::find(posts.begin(), posts.end(), "aE1");
    EXPECT_LT(addedBy, added);
}

TEST_F(SequenceLayerTest, ResetRestartsOnTheNextDraw) {
    auto node = sequence({0, 10});
    layer->addPPNode(node);
    for (int i = 0; i < 4; ++i) frameAt(i * kTick);
    node->reset();
    posts.clear();
    // The fifth tick would have brought frame 3 (4 / 64 x 60 = 3.75) had the clock run on. After
    // the reset this draw counts as the first again and posts frame 0 alone.
    frameAt(4 * kTick);
    EXPECT_EQ(posts, std::vector<std::string>{"E0"});
}

}  // namespace
