// The render layer below the scene graph: context, shaders, state cache, textures and quads,
// checked by reading pixels back from real GL.
#include <gtest/gtest.h>

#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Matrix.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Texture2D.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GlContext.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using testing_support::Rgba;

namespace {

// The frame is 2 x 2 pixels, enough to tell orientation and coverage from single pixels. In
// readbacks row 0 is the top, while drawing coordinates start at the bottom.
class GlPrimitives : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(testing_support::ensureGlContext(2, 2));
    }

    // Pixel-space projection over the whole frame.
    static void pixelProjection(int width, int height) {
        // Loads over the current matrices instead of pushing, so there is nothing to pop
        // afterwards. One unit is one pixel, with the origin at the bottom left.
        MatrixStack::projection().load(Mat4::orthographic(0, float(width), 0, float(height), -1, 1));
        MatrixStack::modelView().loadIdentity();
    }

    // The texture over the rectangle, top row of the texture at the top.
    static QuadV2F_C4B_T2F quad(float x, float y, float w, float h, Color4B color = Color4B()) {
        // v is 0 at the top corners because the pixel data starts with the top row, which GL takes
        // as v = 0. Swapping the v values would turn the picture upside down.
        QuadV2F_C4B_T2F q;
        q.bl = {x, y, color, 0, 1};
        q.br = {x + w, y, color, 1, 1};
        q.tl = {x, y + h, color, 0, 0};
        q.tr = {x + w, y + h, color, 1, 0};
        return q;
    }
};

TEST_F(GlPrimitives, ClearedFrameReadsBackExactly) {
    testing_support::clearFramebuffer({10, 20, 30, 255});
    auto frame = testing_support::readFramebuffer();
    ASSERT_EQ(frame.width, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(frame.at(x, y), (Rgba{10, 20, 30, 255}));
    // Starts at 1 so that a query that wrote nothing would fail the check.
    GLint depthTest = 1;
    glGetIntegerv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(depthTest, 0);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(stencilBits, 8);
}

TEST_F(GlPrimitives, TexturedQuadKeepsOrientation) {
    // Top row red, green; bottom row blue, white.
    ImagePixels pixels{2, 2, true, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    Texture2D* texture = Texture2D::createWithPixels(pixels);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(glIsTexture(texture->getName()));
    testing_support::clearFramebuffer({0, 0, 0, 255});
    pixelProjection(2, 2);
    auto q = quad(0, 0, 2, 2);
    // The counter is a running total, so the check uses the difference: one quad, one draw call.
    long before = drawCallCount();
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor), texture,
                      kBlendStraightAlpha, &q, 1);
    EXPECT_EQ(drawCallCount(), before + 1);
    auto frame = testing_support::readFramebuffer();
    // Four different colours reveal a flip along either axis: upside down, blue would be read
    // here.
    EXPECT_EQ(frame.at(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.at(1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(frame.at(0, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(frame.at(1, 1), (Rgba{255, 255, 255, 255}));
    // Client-side arrays: nothing may stay bound for the kit's renderers.
    EXPECT_EQ(glstate::boundArrayBuffer(), 0u);
    EXPECT_EQ(glstate::boundElementArrayBuffer(), 0u);
}

TEST_F(GlPrimitives, StraightAlphaBlendsOverOpaqueBlack) {
    Texture2D* texture = Texture2D::createWithPixels({1, 1, true, {255, 0, 0, 128}});
    ASSERT_NE(texture, nullptr);
    testing_support::clearFramebuffer({0, 0, 0, 255});
    pixelProjection(2, 2);
    auto q = quad(0, 0, 2, 2);
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor), texture,
                      kBlendStraightAlpha, &q, 1);
    Rgba got = testing_support::readFramebuffer().at(0, 0);
    // Red is 255 * 128 / 255 = 128 over black, give or take one for rounding. Alpha must stay 255:
    // weighted by the source alpha like the colours, it would come out near 128 * 128 / 255 + 127
    // = 191.
    EXPECT_NEAR(got.r, 128, 1);
    EXPECT_EQ(got.g, 0);
    EXPECT_EQ(got.b, 0);
    EXPECT_EQ(got.a, 255);
}

TEST_F(GlPrimitives, VertexColourTintsAndColouredTrianglesFill) {
    Texture2D* texture = Texture2D::createWithPixels({1, 1, false, {255, 255, 255}});
    ASSERT_NE(texture, nullptr);
    testing_support::clearFramebuffer({0, 0, 0, 255});
    pixelProjection(2, 2);
    // Covers the left column, where white times 166 / 255 gives 166.
    auto q = quad(0, 0, 1, 2, Color4B(166, 166, 166, 255));
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor), texture,
                      kBlendStraightAlpha, &q, 1);
    // The fan covers the right column. Its corners go round the rectangle in order, so that
    // triangles 0-1-2 and 0-2-3 fill it without overlap.
    V2F_C4B fan[4] = {{1, 0, {0, 0, 255, 255}},
                      {2, 0, {0, 0, 255, 255}},
                      {2, 2, {0, 0, 255, 255}},
                      {1, 2, {0, 0, 255, 255}}};
    drawColoredVertices(ShaderCache::getInstance().programForKey(ShaderCache::kPositionColor),
                        kBlendStraightAlpha, fan, 4, PrimitiveMode::TriangleFan);
    auto frame = testing_support::readFramebuffer();
    EXPECT_EQ(frame.at(0, 1), (Rgba{166, 166, 166, 255}));
    EXPECT_EQ(frame.at(1, 1), (Rgba{0, 0, 255, 255}));
}

TEST_F(GlPrimitives, UpdateSubImageInsideChangesPixelsOutsideIsRefused) {
    Texture2D* texture = Texture2D::createWithPixels({2, 2, true, std::vector<uint8_t>(16, 0)});
    ASSERT_NE(texture, nullptr);
    const uint8_t yellow[4] = {255, 255, 0, 255};
    EXPECT_TRUE(texture->updateSubImage(1, 0, 1, 1, yellow, 4));
    testing_support::LogCapture log;
    // More bytes than the rectangles below need, so that a refusal is due to the rectangle and not
    // to short data.
    const std::vector<uint8_t> big(64, 255);
    struct Case {
        int x, y, w, h;
    };
    // In order: starts past the right edge, runs past the last row (1 + 2 > 2), negative x, zero
    // width, and too wide from x = 1 (1 + 2 > 2).
    for (Case c :
         {Case{2, 0, 1, 1}, Case{0, 1, 1, 2}, Case{-1, 0, 1, 1}, Case{0, 0, 0, 1}, Case{1, 1, 2, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_FALSE(texture->updateSubImage(c.x, c.y, c.w, c.h, big.data(), big.size()));
    }
    // The rectangle fits, but 2 x 2 pixels of four bytes need 16.
    EXPECT_FALSE(texture->updateSubImage(0, 0, 2, 2, big.data(), 15));  // short data
    EXPECT_TRUE(log.mentions("outside 2 x 2 refused"));

    testing_support::clearFramebuffer({0, 0, 0, 255});
    pixelProjection(2, 2);
    auto q = quad(0, 0, 2, 2);
    drawTexturedQuads(ShaderCache::getInstance().programForKey(ShaderCache::kPositionTextureColor), texture,
                      kBlendDisable, &q, 1);
    auto frame = testing_support::readFramebuffer();
    EXPECT_EQ(frame.at(1, 0), (Rgba{255, 255, 0, 255}));
    // With blending off, texels are copied with their alpha, so an unchanged pixel reads back as
    // zeros instead of the clear colour's alpha of 255. It also shows that the refused 2 x 2
    // update wrote nothing here.
    EXPECT_EQ(frame.at(0, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(GlPrimitives, ShaderErrorsAreLoggedWithTheInfoLog) {
    testing_support::LogCapture log;
    // A compile error yields no program at all, while a link error shows up later, when link()
    // returns false on a program that exists. The undeclared name is searched for in the log
    // because it can only come from the compiler's own message.
    EXPECT_EQ(ShaderProgram::createWithSources("void main() { gl_Position = undefined_thing; }",
                                               ShaderCache::positionColorFragmentSource()),
              nullptr);
    EXPECT_TRUE(log.mentions("vertex stage does not compile"));
    EXPECT_TRUE(log.mentions("undefined_thing"));
    log.clear();
    // Both stages compile, but their varyings disagree in type: the link fails.
    ShaderProgram* program = ShaderProgram::createWithSources(
        "attribute vec4 a_position; varying vec2 v_x; void main() { v_x = a_position.xy; gl_Position = "
        "a_position; }",
        "precision mediump float; varying vec3 v_x; void main() { gl_FragColor = vec4(v_x, 1.0); }");
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->link());
    EXPECT_TRUE(log.mentions("program does not link"));
    EXPECT_EQ(ShaderCache::getInstance().programForKey("NoSuchProgram"), nullptr);
    // The built-in program exposes the built-in uniforms under their documented names.
    ShaderProgram* builtin = ShaderCache::getInstance().programForKey("ShaderPositionTextureColor");
    ASSERT_NE(builtin, nullptr);
    EXPECT_GE(builtin->getUniformLocation(ShaderProgram::kUniformMVPMatrix), 0);
    EXPECT_GE(builtin->getUniformLocation(ShaderProgram::kUniformSampler), 0);
    EXPECT_EQ(builtin->getUniformLocation("u_nothing"), -1);
    EXPECT_EQ(glGetAttribLocation(builtin->getProgram(), "a_texCoord"), 2);
}

TEST_F(GlPrimitives, StateCacheInvalidateReachesGlAgain) {
    ShaderProgram* program = ShaderCache::getInstance().programForKey(ShaderCache::kPositionColor);
    ASSERT_NE(program, nullptr);
    glstate::useProgram(program->getProgram());
    glUseProgram(0);  // foreign GL code
    // The cache still records this program from the first call, so this one is skipped and GL
    // stays at program 0.
    glstate::useProgram(program->getProgram());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "cached: the call was skipped, as it should be without invalidate()";
    // Dropping the record makes the next useProgram reach GL, which is needed after foreign code
    // has changed GL state.
    glstate::invalidate();
    glstate::useProgram(program->getProgram());
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program->getProgram());
}

// Plain arithmetic, so no fixture or GL context is needed. The 320 x 480 area maps to -1..1 on
// both axes: 2 * 320 / 320 - 1 = 1 at the far corner and -1 at the origin.
TEST(Matrix, OrthographicMapsTheDesignAreaToClipSpace) {
    Mat4 ortho = Mat4::orthographic(0, 320, 0, 480, -1024, 1024);
    Point corner = ortho.apply(Point(320, 480));
    EXPECT_FLOAT_EQ(corner.x, 1);
    EXPECT_FLOAT_EQ(corner.y, 1);
    Point origin = ortho.apply(Point(0, 0));
    EXPECT_FLOAT_EQ(origin.x, -1);
    EXPECT_FLOAT_EQ(origin.y, -1);
    // Transforms compose with the later one applied first: translate after scale.
    Mat4 both = Mat4::fromAffine(AffineTransform::identity().translate(10, 0)) *
                Mat4::fromAffine(AffineTransform::identity().scale(2, 3));
    // The point is scaled first: 1 * 2 + 10 = 12. The other order would give (1 + 10) * 2 = 22.
    Point p = both.apply(Point(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 3);
    MatrixStack& stack = MatrixStack::modelView();
    // The stack is shared with other tests, so its depth is remembered here and restored at the
    // end.
    size_t depth = stack.depth();
    testing_support::LogCapture log;
    while (stack.depth() > 1) stack.pop();
    // At depth 1 the last matrix has to stay: the extra pop is logged and leaves the depth at 1.
    stack.pop();
    EXPECT_EQ(stack.depth(), 1u);
    EXPECT_TRUE(log.mentions("pop without push"));
    while (stack.depth() < depth) stack.push();
}

}  // namespace
