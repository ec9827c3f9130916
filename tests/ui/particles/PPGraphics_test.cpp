/*
 * Exercises the kit's graphics device against a real GL context and reads the outcome back from GL
 * state, return codes and pixels. The fixture's device gets a quad index buffer first, since quad
 * draws take their indices from it and are bounded by it as well as by the vertex block. Vertices
 * are copied into a client-side block and drawn from there, four to a quad. Calls give 0 on
 * success and -1 on refusal, and a refusal must leave GL state, buffers and output pointers as
 * they were.
 */
#include "ui/particles/PPGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Matrix.h"
#include "engine/render/QuadRenderer.h"
#include "engine/render/ShaderCache.h"
#include "tests/ui/particles/ParticleFixture.h"

namespace {

using namespace PPLib;
using namespace PyroParticles::PyroGraphics;
using testing_support::ParticleRenderFixture;
using testing_support::Rgba;

// These three fields fill the 24-byte stride used throughout: 12 bytes of position, 4 of colour
// and 8 of texture coordinates.
constexpr unsigned kKitFormat = VF_POSITION | VF_DIFFUSE | VF_TEXCOORD;

// Starts at 0, so a query that GL rejects reads as 0 and not as a stray value.
GLint glInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint attribEnabled(GLuint index) {
    GLint value = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value;
}

// Quads in clip space (the test loads identity matrices), each vertex 24 bytes as the kit writes them.
std::vector<uint8_t> quadBytes(float x0, float y0, float x1, float y1, const uint8_t rgba[4]) {
    std::vector<uint8_t> bytes(96);
    // The corners run round the quad from the lower left. The index order 0, 2, 3, 0, 1, 2 relies
    // on this to split it along the diagonal from 0 to 2.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int v = 0; v < 4; ++v) {
        uint8_t* out = bytes.data() + v * 24;
        const float z = 0, u = 0, t = 0;
        std::memcpy(out, &corners[v][0], 4);
        std::memcpy(out + 4, &corners[v][1], 4);
        std::memcpy(out + 8, &z, 4);
        std::memcpy(out + 12, rgba, 4);
        std::memcpy(out + 16, &u, 4);
        std::memcpy(out + 20, &t, 4);
    }
    return bytes;
}

class PPGraphicsTest : public ParticleRenderFixture {
protected:
    // The base class has to run first, as it sets up what the device draws into. Room for 4 quads
    // is kept small on purpose: the bounds test needs a vertex buffer that outgrows it.
    void SetUp() override {
        ParticleRenderFixture::SetUp();
        ASSERT_TRUE(device.buildQuadIndexBuffer(4));
    }
    // Makes an opaque white texture. The bitmap and its pixels are freed on return, so the texture
    // must not depend on them afterwards; the caller owns the texture.
    std::unique_ptr<ITexture> texture(int size = 4) {
        std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4, 255);
        CBitmap* bitmap = nullptr;
        EXPECT_EQ(device.CreateBitmap(&bitmap, pixels.data(), size, size, 0), 0);
        std::unique_ptr<CBitmap> owned(bitmap);
        ITexture* made = nullptr;
        EXPECT_EQ(device.CreateTexture(&made, bitmap, 0), 0);
        return std::unique_ptr<ITexture>(made);
    }
    // The caller owns the buffer. Its size is given in vertices, so buffer(8) holds 192 bytes or 2
    // quads.
    std::unique_ptr<IVertexBuffer2> buffer(int vertices) {
        IVertexBuffer2* made = nullptr;
        EXPECT_EQ(device.CreateVertexBuffer2(&made, vertices, 24, kKitFormat, 0), 0);
        return std::unique_ptr<IVertexBuffer2>(made);
    }

    PPGraphics device;
};

// Quad q uses vertices 4q to 4q + 3 in two triangles, so the second quad repeats the first six
// indices with 4 added: 0, 2, 3 becomes 4, 6, 7.
TEST_F(PPGraphicsTest, QuadIndicesForTwoQuads) {
    PPGraphics two;
    ASSERT_TRUE(two.buildQuadIndexBuffer(2));
    const uint16_t* indices = two.quadIndexBuffer()->GetBuffer();
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12),
              (std::vector<uint16_t>{0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6}));
    EXPECT_EQ(two.quadIndexBuffer()->count(), 12);
}

TEST_F(PPGraphicsTest, BlendFactorsGoThroughTheEnginesCache) {
    device.SetRenderState(0, 1);
    // Both factors are set to ONE so that the refused pair below would show if either half of it
    // got through.
    ASSERT_EQ(device.SetBlendFunc(IDevice::BLEND_ONE, IDevice::BLEND_ONE), 0);
    EXPECT_EQ(device.SetBlendFunc(static_cast<IDevice::EBlend>(4), static_cast<IDevice::EBlend>(9)), -1);
    EXPECT_EQ(glInt(GL_BLEND_SRC_RGB), GL_ONE) << "a factor outside the table changes nothing";
    EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE);
    ASSERT_EQ(device.SetBlendFunc(IDevice::BLEND_SRC_ALPHA, IDevice::BLEND_ONE_MINUS_SRC_ALPHA), 0);
    EXPECT_EQ(glInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    // Alpha has a source factor of its own: ONE, where the colour channels use source alpha.
    EXPECT_EQ(glInt(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    device.SetRenderState(0, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    device.SetRenderState(0, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA) << "switching on again keeps the factors";
}

TEST_F(PPGraphicsTest, TexturesAreNearestLinearAndClamped) {
    auto made = texture();
    // The GL name is kept apart from the object because it is still needed after the texture is
    // deleted.
    const int name = static_cast<PPTexture*>(made.get())->GetOGLTexture();
    ASSERT_GT(name, 0);
    // The parameter queries below read whatever texture is bound, so this binding has to come
    // before them.
    ASSERT_EQ(device.SetTexture(0, made.get()), 0);
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_2D), name);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    made.reset();
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(name))) << "deleted with the texture";
}

// Only stage 0 decides whether texture coordinates are fed. Clearing stage 3 marks that stage
// alone, and the first draw still enables the array; clearing stage 0 turns it off in the second.
TEST_F(PPGraphicsTest, AnUntexturedStageOtherThanZeroStillFeedsTextureCoordinates) {
    auto made = texture();
    auto vertices = buffer(8);
    const uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_EQ(vertices->CopyBufferSubData(quadBytes(-1, -1, 1, 1, white).data(), 0, 96, 0), 0);
    device.SetTexture(0, made.get());
    ASSERT_EQ(device.SetTexture(3, nullptr), 0);
    EXPECT_TRUE(device.isUntextured(3));
    EXPECT_FALSE(device.isUntextured(0));
    ASSERT_EQ(device.RenderQuads2(vertices.get(), 0, 1, 0), 0);
    EXPECT_EQ(attribEnabled(engine::kVertexAttribTexCoords), GL_TRUE);
    EXPECT_EQ(attribEnabled(engine::kVertexAttribColor), GL_TRUE);
    device.SetTexture(0, nullptr);
    ASSERT_EQ(device.RenderQuads2(vertices.get(), 0, 1, 0), 0);
    EXPECT_EQ(attribEnabled(engine::kVertexAttribTexCoords), GL_FALSE) << "stage 0 untextured";
}

TEST_F(PPGraphicsTest, OperationsOutsideTheirBlocksReturnMinusOneAndTouchNothing) {
    auto made = texture();
    auto vertices = buffer(8);  // 2 quads; the index buffer holds 4
    const long draws = engine::drawCallCount();
    EXPECT_EQ(device.SetTexture(8, made.get()), -1);
    EXPECT_EQ(device.SetTexture(-1, nullptr), -1);
    // Nine vertices make 216 bytes against a block of 192. The fill value 7 would show up in the
    // zeroed block if any part of a refused copy were carried out.
    std::vector<uint8_t> bytes(24 * 9, 7);
    EXPECT_EQ(vertices->CopyBufferSubData(bytes.data(), 0, 24 * 9, 0), -1);
    EXPECT_EQ(vertices->CopyBufferSubData(bytes.data(), 24 * 8, 1, 0), -1);
    EXPECT_EQ(vertices->CopyBufferSubData(bytes.data(), -1, 4, 0), -1);
    EXPECT_EQ(vertices->CopyBufferSubData(bytes.data(), 0, -4, 0), -1);
    EXPECT_EQ(vertices->CopyBufferSubData(nullptr, 0, 4, 0), -1);
    EXPECT_EQ(static_cast<PPVertexBuffer*>(vertices.get())->data()[0], 0) << "nothing copied";
    EXPECT_EQ(device.RenderQuads2(vertices.get(), -1, 1, 0), -1);
    EXPECT_EQ(device.RenderQuads2(vertices.get(), 0, -1, 0), -1);
    // Quads 1 and 2 would end at quad 3, but the block holds 2.
    EXPECT_EQ(device.RenderQuads2(vertices.get(), 1, 2, 0), -1) << "past the vertex block";
    auto large = buffer(64);
    // 64 vertices are 16 quads, so the vertex block would allow this. The range ends at quad 5
    // while the index buffer stops at 4.
    EXPECT_EQ(device.RenderQuads2(large.get(), 3, 2, 0), -1) << "past the index buffer";
    EXPECT_EQ(device.RenderQuads2(nullptr, 0, 1, 0), -1);
    // Zero quads is a valid request that succeeds without a draw call, which the unchanged counter
    // confirms.
    EXPECT_EQ(device.RenderQuads2(vertices.get(), 0, 0, 0), 0);
    EXPECT_EQ(engine::drawCallCount(), draws);
    EXPECT_EQ(device.RenderQuads(nullptr, 0, 1, 0), -1);
}

TEST_F(PPGraphicsTest, CreationRefusesBadSizes) {
    IVertexBuffer2* vb = nullptr;
    IIndexBuffer* ib = nullptr;
    ITexture* tex = nullptr;
    CBitmap* bitmap = nullptr;
    unsigned char pixel[4] = {};
    EXPECT_EQ(device.CreateVertexBuffer2(&vb, 0, 24, kKitFormat, 0), -1);
    EXPECT_EQ(device.CreateVertexBuffer2(&vb, 4, -24, kKitFormat, 0), -1);
    EXPECT_EQ(device.CreateVertexBuffer2(&vb, 4, 20, kKitFormat, 0), -1) << "stride below the fields";
    // 2^28 vertices of 24 bytes come to 6,442,450,944 bytes, more than a 32-bit size can hold. A
    // wrapped product could pass for a small, valid size.
    EXPECT_EQ(device.CreateVertexBuffer2(&vb, 1 << 28, 24, kKitFormat, 0), -1) << "overflow";
    EXPECT_EQ(device.CreateIndexBuffer(&ib, 0, 0, 0), -1);
    EXPECT_EQ(device.CreateBitmap(&bitmap, nullptr, 4, 4, 0), -1);
    EXPECT_EQ(device.CreateBitmap(&bitmap, pixel, 0, 4, 0), -1);
    EXPECT_EQ(device.CreateTexture(&tex, nullptr, 0), -1);
    // One pixel stands behind a width over the limit, so the size has to be refused before any
    // pixel is read.
    CBitmap huge(pixel, engine::kMaxImageDimension + 1, 1, 0);
    EXPECT_EQ(device.CreateTexture(&tex, &huge, 0), -1);
    CBitmap noPixels(nullptr, 1, 1, 0);
    EXPECT_EQ(device.CreateTexture(&tex, &noPixels, 0), -1);
    EXPECT_EQ(device.CreateVertexBuffer(nullptr, 4, 24, kKitFormat, 0), -1);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(tex, nullptr);
    EXPECT_TRUE(device.IsRGBA());
}

// While a buffer is bound, GL takes vertex and index pointers as offsets into it. The draw must
// therefore unbind both targets, or it would fetch from the stray buffers instead of the block
// filled here.
TEST_F(PPGraphicsTest, DrawsFromClientMemoryEvenWithBuffersBoundBeforehand) {
    engine::ShaderProgram* program =
        engine::ShaderCache::getInstance().programForKey(engine::ShaderCache::kPositionColor);
    ASSERT_NE(program, nullptr);
    auto vertices = buffer(8);
    const uint8_t green[4] = {0, 255, 0, 255};
    const uint8_t blue[4] = {0, 0, 255, 255};
    std::vector<uint8_t> bytes = quadBytes(-1, -1, 0, 1, green);
    std::vector<uint8_t> right = quadBytes(0, -1, 1, 1, blue);
    bytes.insert(bytes.end(), right.begin(), right.end());
    ASSERT_EQ(vertices->CopyBufferSubData(bytes.data(), 0, static_cast<int>(bytes.size()), 0), 0);

    GLuint stray[2] = {};
    glGenBuffers(2, stray);
    glBindBuffer(GL_ARRAY_BUFFER, stray[0]);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stray[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    // The buffers were bound through GL directly, so the engine's cached state no longer matches.
    // Without this the cache could take the targets for unbound and skip the call that unbinds
    // them.
    engine::glstate::invalidate();

    // Identity matrices let the clip-space corners through unchanged. They must be in place before
    // the built-in uniforms are set, which hand them to the shader.
    engine::MatrixStack::projection().push();
    engine::MatrixStack::projection().loadIdentity();
    engine::MatrixStack::modelView().push();
    engine::MatrixStack::modelView().loadIdentity();
    testing_support::clearFramebuffer({0, 0, 0, 255});
    program->use();
    program->setUniformsForBuiltins();
    // With blending off, the framebuffer shows the vertex colours exactly.
    device.SetRenderState(0, 0);
    const long draws = engine::drawCallCount();
    ASSERT_EQ(device.RenderQuads2(vertices.get(), 0, 2, 0), 0);
    // Two adjacent quads go out in a single draw call.
    EXPECT_EQ(engine::drawCallCount(), draws + 1);
    auto pixels = testing_support::readFramebuffer();
    engine::MatrixStack::modelView().pop();
    engine::MatrixStack::projection().pop();
    glDeleteBuffers(2, stray);
    // Deleting a bound buffer resets its binding in GL, again unseen by the cache, so later tests
    // need a fresh start.
    engine::glstate::invalidate();

    EXPECT_EQ(pixels.at(10, 32), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixels.at(50, 32), (Rgba{0, 0, 255, 255}));
}

}  // namespace
