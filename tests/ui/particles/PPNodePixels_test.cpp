/*
 * Draws a one-particle effect through a real node and compares the pixels. Each test writes its
 * effect text to disk, lets a node load and start it, moves the clock on and renders the node into
 * a picture of its own. The shader is shared between nodes, so the last test also checks that
 * values left in it by others do not reach the picture.
 */
#include <gtest/gtest.h>

#include "engine/render/ShaderCache.h"
#include "engine/render/ShaderProgram.h"
#include "tests/ui/particles/ParticleFixture.h"
#include "ui/particles/PPNode.h"

namespace {

using namespace PPLib;
using testing_support::Rgba;
using testing_support::testEffect;

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

class PPNodePixels : public testing_support::ParticleRenderFixture {
protected:
    // The single-particle effect's node at (16, 8) of a 32 x 32 point picture (64 x 64 pixels).
    PPNode* dot(const std::string& text) {
        writeEffect("dot.pyro", text);
        PPNode* node = PPNode::createWithPPFilePath("dot.pyro", nullptr, true);
        EXPECT_NE(node, nullptr);
        if (node) node->setPosition(16, 8);
        return node;
    }
    testing_support::PixelGrid draw(PPNode* node, Rgba clear = kClear) {
        clock().advance(0.05);  // a few steps: the burst is out
        return render(node, 32, 32, clear);
    }
};

// At 2 pixels a point, the node at height 8 lies on row (32 - 8) * 2 = 48 from the top. The
// particle's centre at height 28 lies on row 8, and x = 16 gives column 32.
TEST_F(PPNodePixels, TheParticleShowsTwentyPointsAboveTheNodeAndNothingBelow) {
    PPNode* node = dot(testEffect("single.pyro"));
    ASSERT_NE(node, nullptr);
    const auto grid = draw(node);
    ASSERT_EQ(grid.width, 64);
    // The 8-point square centred at (16, 28): pixels 24..40 across, rows 0..16 from the top.
    EXPECT_EQ(grid.at(32, 8), kRed);
    EXPECT_EQ(grid.at(26, 2), kRed);
    EXPECT_EQ(grid.at(38, 14), kRed);
    EXPECT_EQ(grid.at(32, 20), kClear) << "below the particle";
    EXPECT_EQ(grid.at(32, 48), kClear) << "at the node";
    EXPECT_EQ(grid.at(20, 8), kClear);
    EXPECT_EQ(grid.at(44, 8), kClear);

    node->setConfig(_PPConfig{1, 0.4f, 0.02f});
    const auto withCount = draw(node);
    EXPECT_EQ(withCount.bytes, grid.bytes) << "the render with a count draws the same";
}

TEST_F(PPNodePixels, TheFilesBlendIsUsed) {
    std::string additive = testEffect("single.pyro");
    // The lengths 9 and 29 are those of the text replaced. If the effect file loses either line,
    // find() gives npos and replace() throws, so the test cannot pass on the unchanged effect.
    additive.replace(additive.find("blend 4 5"), 9, "blend 4 1");
    additive.replace(additive.find("color 255 0 0 255 255 0 0 255"), 29, "color 0 0 255 255 0 0 255 255");
    PPNode* node = dot(additive);
    ASSERT_NE(node, nullptr);
    const auto grid = draw(node, kRed);
    EXPECT_EQ(grid.at(32, 8), (Rgba{255, 0, 255, 255})) << "source alpha, one: added to the red";
    EXPECT_EQ(grid.at(32, 48), kRed);
}

TEST_F(PPNodePixels, TheNodeResetsPositionAndFactorOfTheSharedShader) {
    PPNode* node = dot(testEffect("single.pyro"));
    ASSERT_NE(node, nullptr);
    const auto plain = draw(node);
    engine::ShaderProgram* program = PPNode::shared_Program();
    ASSERT_NE(program, nullptr);
    const GLint position = program->getUniformLocation("u_position");
    const GLint factor = program->getUniformLocation("u_factor");
    ASSERT_GE(position, 0);
    ASSERT_GE(factor, 0);
    // Either value would shift or stretch the picture if the node did not set position 0, 0 and
    // factor 1, 1 itself.
    program->setUniform2f(position, 40, -30);
    program->setUniform2f(factor, -1, 2);
    const auto again = draw(node);
    EXPECT_EQ(again.bytes, plain.bytes);
    GLfloat value[2] = {};
    // Asks GL for the values, past anything the program object may remember.
    glGetUniformfv(program->getProgram(), position, value);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(value[1], 0);
    glGetUniformfv(program->getProgram(), factor, value);
    EXPECT_EQ(value[0], 1);
    EXPECT_EQ(value[1], 1);

    // The pointer in program must not be used after the purge.
    engine::ShaderCache::getInstance().purge();
    EXPECT_NE(PPNode::shared_Program(), nullptr) << "a purged cache gets a fresh program";
}

}  // namespace
