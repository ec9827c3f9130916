/*
 * Draws textured quads and coloured triangles straight from client memory and counts the draws.
 * Both draw functions set the program's built-in uniforms, then the blend state, unbind buffers,
 * enable the attributes they feed, and report each GL draw through addDrawCalls. Quads share one
 * index list, built at first use. The running total kept here is separate from the director's
 * count, which a reset here leaves alone.
 */
#include "engine/render/QuadRenderer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
long g_drawCalls = 0;

constexpr size_t kMaxQuadsPerCall = kMaxQuadsPer16BitDraw;
}  // namespace

const std::vector<GLushort>& quadIndices() {
    static std::vector<GLushort> indices = [] {
        std::vector<GLushort> list(kMaxQuadsPerCall * 6);
        // Quad 1 gets 4, 5, 6, 7, 6, 5. The last quad, 16383, starts at 65532 and ends at 65535,
        // the highest value a GLushort holds, so the casts lose nothing.
        for (size_t q = 0; q < kMaxQuadsPerCall; ++q) {
            auto base = static_cast<GLushort>(q * 4);
            GLushort* out = &list[q * 6];
            out[0] = base;
            out[1] = static_cast<GLushort>(base + 1);
            out[2] = static_cast<GLushort>(base + 2);
            out[3] = static_cast<GLushort>(base + 3);
            out[4] = static_cast<GLushort>(base + 2);
            out[5] = static_cast<GLushort>(base + 1);
        }
        return list;
    }();
    return indices;
}

void addDrawCalls(long count) {
    g_drawCalls += count;
    Director::getInstance()->addDrawCalls(static_cast<unsigned int>(count));
}
long drawCallCount() {
    return g_drawCalls;
}
void resetDrawCallCount() {
    g_drawCalls = 0;
}

void drawTexturedQuads(ShaderProgram* program, Texture2D* texture, const BlendFunc& blend,
                       const QuadV2F_C4B_T2F* quads, size_t count) {
    if (!program || !texture || !quads || count == 0) return;
    GLuint name = texture->getName();
    // A texture without a GL name draws nothing, and no state or count has changed yet.
    if (!name) return;
    program->setUniformsForBuiltins();
    glstate::bindTexture2D(name);
    glstate::blendFunc(blend);
    // With a buffer bound, GL would take the client pointers below as offsets into that buffer.
    glstate::unbindBuffers();
    glstate::enableVertexAttribs(kVertexAttribFlagPosColorTex);
    const auto* base = reinterpret_cast<const uint8_t*>(quads);
    const GLsizei stride = sizeof(V2F_C4B_T2F);
    // Indices start at 0 in each batch, so the attribute pointers move on by the quads already
    // done. 20000 quads take two calls, of 16384 and 3616.
    for (size_t done = 0; done < count; done += kMaxQuadsPerCall) {
        size_t now = std::min(kMaxQuadsPerCall, count - done);
        glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              base + done * sizeof(QuadV2F_C4B_T2F) + offsetof(V2F_C4B_T2F, x));
        // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
        glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + done * sizeof(QuadV2F_C4B_T2F) + offsetof(V2F_C4B_T2F, color));
        glVertexAttribPointer(kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + done * sizeof(QuadV2F_C4B_T2F) + offsetof(V2F_C4B_T2F, u));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(now * 6), GL_UNSIGNED_SHORT, quadIndices().data());
        addDrawCalls(1);
    }
}

void drawColoredVertices(ShaderProgram* program, const BlendFunc& blend, const V2F_C4B* vertices,
                         size_t count, PrimitiveMode mode) {
    // Fewer than three vertices make no triangle in any of the modes.
    if (!program || !vertices || count < 3) return;
    program->setUniformsForBuiltins();
    glstate::blendFunc(blend);
    glstate::unbindBuffers();
    glstate::enableVertexAttribs(kVertexAttribFlagPosition | kVertexAttribFlagColor);
    const auto* base = reinterpret_cast<const uint8_t*>(vertices);
    const GLsizei stride = sizeof(V2F_C4B);
    glVertexAttribPointer(kVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(V2F_C4B, x));
    glVertexAttribPointer(kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V2F_C4B, color));
    GLenum glMode = mode == PrimitiveMode::Triangles     ? GL_TRIANGLES
                    : mode == PrimitiveMode::TriangleFan ? GL_TRIANGLE_FAN
                                                         : GL_TRIANGLE_STRIP;
    glDrawArrays(glMode, 0, static_cast<GLsizei>(count));
    addDrawCalls(1);
}

}  // namespace engine
