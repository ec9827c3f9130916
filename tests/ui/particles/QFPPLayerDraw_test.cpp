/*
 * Checks how a layer turns a particle sequence into pixels and draw calls. Tests write draws to a
 * temporary file or zip package, load them into a node and hand the node to a layer. The pixel
 * tests then render one picture through drawOnce, which builds a new root for each call. The
 * counting tests attach the layer to the fixture's scene instead, step the clock and read the draw
 * calls of the latest step.
 */
#include <gtest/gtest.h>

#include "engine/render/QuadRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderFixture.h"
#include "tests/ui/particles/SequenceFiles.h"
#include "ui/particles/QFPPLayer.h"

namespace {

using namespace seqfiles;
using testing_support::PixelGrid;
using testing_support::Rgba;

class SequenceDrawTest : public testing_support::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        director()->setContentScaleFactor(1);
        writeImages(dir, "img", 1);
    }

    std::shared_ptr<QFPPNode> sequence(const std::vector<Draw>& draws) {
        // Loaded draws are cached by path, so each call needs a file name of its own; a reused
        // name would bring back the earlier draws.
        const std::string name = "d" + std::to_string(files++) + ".pd";
        dir.write(name, pdFile(draws));
        auto node = QFPPNode::createWithANIFileAndTextureFile(dir.file(name), dir.file("img"));
        EXPECT_TRUE(node);
        return node;
    }

    // A layer playing the sequence, drawn once into a frame of `width` x `height` points.
    PixelGrid drawOnce(std::shared_ptr<QFPPNode> node, engine::Point at, float width, float height, Rgba clear,
                       engine::Node* after = nullptr) {
        engine::Node* root = engine::Node::create();
        QFPPLayer* layer = QFPPLayer::create();
        layer->setPosition(at);
        layer->addPPNode(std::move(node));
        root->addChild(layer, 0, 0);
        // Z order 1 puts the extra node after the layer at 0, so it meets whatever render state
        // the layer left.
        if (after) root->addChild(after, 1, 0);
        return render(root, width, height, clear);
    }

    int files = 0;
};

// The pixel at a point of the frame (y up).
Rgba at(const PixelGrid& grid, int x, int y) {
    // Grid rows run from the top down: in a frame 64 high, y 35 is row 64 - 1 - 35 = 28.
    return grid.at(x, grid.height - 1 - y);
}

TEST_F(SequenceDrawTest, MirroredSequenceFlipsXAboutItsPosition) {
    // Kit space: y grows downwards, so the quad around (10, 5) shows around (10, -5).
    const Draw red{0, GL_ONE, GL_ZERO, 0, {quad(8, 3, 12, 7, {255, 0, 0, 255})}};
    for (bool mirror : {false, true}) {
        SCOPED_TRACE(mirror);
        auto node = sequence({red});
        node->setPosition({100, 0});
        node->setMirror(mirror);
        // The quad's centre lands at (100 + 10, 40 - 5) = (110, 35). Mirroring negates only the
        // offset from the node, 100 - 10 = 90, and leaves the height alone.
        const PixelGrid grid = drawOnce(node, {0, 40}, 128, 64, {0, 0, 0, 255});
        ASSERT_EQ(grid.width, 128);
        const Rgba shown = mirror ? at(grid, 90, 35) : at(grid, 110, 35);
        const Rgba other = mirror ? at(grid, 110, 35) : at(grid, 90, 35);
        EXPECT_EQ(shown, (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(other, (Rgba{0, 0, 0, 255}));
        // Nothing at the unflipped height.
        EXPECT_EQ(at(grid, mirror ? 90 : 110, 45), (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(SequenceDrawTest, EachDrawBlendsWithItsOwnFactors) {
    struct Row {
        int src, dst;
        Rgba expected;
    };
    const Row rows[] = {
        {GL_ONE, GL_ONE, {100, 0, 200, 255}},
        {GL_ZERO, GL_ONE, {0, 0, 200, 255}},
        {GL_ONE, GL_ZERO, {100, 0, 0, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.src) + " " + std::to_string(row.dst));
        // With y growing downwards, -16 to 0 lies above the origin, so the quad fills the lower
        // left 16 x 16 corner: (8, 8) is inside and (24, 24) keeps the clear colour.
        auto node = sequence({{0, row.src, row.dst, 0, {quad(0, -16, 16, 0, {100, 0, 0, 255})}}});
        const PixelGrid grid = drawOnce(node, {0, 0}, 32, 32, {0, 0, 200, 255});
        EXPECT_EQ(at(grid, 8, 8), row.expected);
        EXPECT_EQ(at(grid, 24, 24), (Rgba{0, 0, 200, 255}));
    }
}

TEST_F(SequenceDrawTest, ASpriteDrawnAfterTheLayerLooksAsWithoutIt) {
    const std::string half = writePng("half.png", 1, 1, {0, 255, 0, 128});
    auto spriteAt = [&](engine::Point p) {
        engine::Sprite* sprite = engine::Sprite::create(half);
        sprite->setScale(8);
        sprite->setPosition(p);
        return sprite;
    };
    const PixelGrid alone = render(spriteAt({24, 24}), 32, 32, {0, 0, 200, 255});
    auto node = sequence({{0, GL_ONE, GL_ONE, 0, {quad(0, -8, 8, 0, {100, 0, 0, 255})}}});
    const PixelGrid both = drawOnce(node, {0, 0}, 32, 32, {0, 0, 200, 255}, spriteAt({24, 24}));
    EXPECT_EQ(at(both, 4, 4), (Rgba{100, 0, 200, 255}));
    EXPECT_EQ(at(both, 24, 24), at(alone, 24, 24));
    // Without this check the comparison above would also pass with a sprite that is invisible in
    // both pictures.
    EXPECT_NE(at(alone, 24, 24), (Rgba{0, 0, 200, 255}));
}

TEST_F(SequenceDrawTest, OnlyTheCurrentFramesDrawsRender) {
    std::vector<Draw> draws;
    for (int f = 0; f <= 10; ++f) draws.push_back({f, GL_ONE, GL_ONE, 0, {quad(0, 0, 2, 2), quad(2, 2, 4, 4)}});
    QFPPLayer* layer = QFPPLayer::create();
    scene()->addChild(layer, 0, 0);
    auto node = sequence(draws);
    int frames = 0;
    for (int f = 0; f <= 10; ++f) node->addEnterFrameEvent(f, [&](int, int) { ++frames; });
    layer->addPPNode(node);
    step(1, 1.0 / 64);
    EXPECT_EQ(director()->getDrawCallCount(), 1u);
    EXPECT_EQ(frames, 1);
    // 0.1 s is six frames at 60 a second. Frames 1 to 6 each post their event, 1 + 6 = 7, but only
    // frame 6 is drawn, so the call count stays at 1.
    step(1, 0.1);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(director()->getDrawCallCount(), 1u);
}

TEST_F(SequenceDrawTest, SharedIndicesGrowToTheLargestDrawAndBigDrawsGoInChunks) {
    // The count is static and may have grown in an earlier test, so growth is measured from its
    // present value. Starting below 16000 keeps three more quads under the 16384 limit.
    const int before = QFPPLayer::sharedIndexQuadCount();
    ASSERT_LT(before, 16000);
    auto quads = [](int n) {
        std::vector<Quad> list(static_cast<std::size_t>(n), quad(0, 0, 1, 1));
        return list;
    };
    QFPPLayer* layer = QFPPLayer::create();
    scene()->addChild(layer, 0, 0);
    // With four vertices a quad, 16-bit indices reach 65536 / 4 = 16384 quads, so a draw of 16385
    // leaves one quad for a second call.
    layer->addPPNode(sequence({{0, GL_ONE, GL_ONE, 0, quads(before + 3)},
                               {1, GL_ONE, GL_ONE, 0, quads(1)},
                               {2, GL_ONE, GL_ONE, 0, quads(16385)}}));
    step(1, 1.0 / 64);
    EXPECT_EQ(QFPPLayer::sharedIndexQuadCount(), before + 3);
    // Halfway into frames 1 and 2.
    step(1, 1.5 / 60);
    EXPECT_EQ(QFPPLayer::sharedIndexQuadCount(), before + 3);
    EXPECT_EQ(director()->getDrawCallCount(), 1u);
    step(1, 1.0 / 60);
    // 16-bit indices: the buffer stops at 16384 quads and the draw takes two calls.
    EXPECT_EQ(QFPPLayer::sharedIndexQuadCount(), 16384);
    EXPECT_EQ(director()->getDrawCallCount(), 2u);
}

TEST_F(SequenceDrawTest, ZipSequencePlaysToItsEnd) {
    const std::string png = dir.read("img000.png");
    dir.write("p.zip", zipOf({{"particle", framesFile({0, 1})}, {"image000.png", png}}));
    auto node = QFPPNode::createWithANIZipFile(dir.file("p.zip"));
    ASSERT_TRUE(node);
    bool complete = false;
    node->addCompleteEvent([&](int) { complete = true; });
    QFPPLayer* layer = QFPPLayer::create();
    scene()->addChild(layer, 0, 0);
    layer->addPPNode(node);
    step(1, 1.0 / 64);
    EXPECT_EQ(director()->getDrawCallCount(), 1u);
    // Two ticks after the first draw is 2 / 64 x 60 = 1.875, so frame 1, the last one, has been
    // reached and completes the sequence. The layer drops it on the step after that.
    step(2, 1.0 / 64);
    EXPECT_TRUE(complete);
    step(1, 1.0 / 64);
    EXPECT_EQ(layer->getPPNodeCount(), 0u);
}

}  // namespace
