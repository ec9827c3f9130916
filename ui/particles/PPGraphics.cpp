/*
 * Implements the particle kit's graphics device on top of OpenGL. The kit creates buffers and
 * textures here, sets blend state and a texture, then calls RenderQuads2, which draws from client
 * memory using the index pattern made by buildQuadIndexBuffer; that must have succeeded before the
 * first draw. Calls return 0 for success and -1 for refusal. Without a GL context they still check
 * arguments and keep state but skip the GL work, so effects can be loaded without one.
 */
#include "ui/particles/PPGraphics.h"

#include <climits>
#include <cstring>

#include "engine/platform/Image.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/QuadRenderer.h"

namespace PPLib {

namespace {

using namespace PyroParticles::PyroGraphics;

// SetBlendFunc indexes this table with the kit's EBlend value, so the order of the entries must
// follow that enum.
constexpr GLenum kBlendFactors[] = {
    GL_ZERO,
    GL_ONE,
    GL_DST_COLOR,
    GL_ONE_MINUS_DST_COLOR,
    GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_ALPHA,
    GL_DST_ALPHA,
    GL_ONE_MINUS_DST_ALPHA,
    GL_SRC_ALPHA_SATURATE,
};
constexpr int kBlendFactorCount = static_cast<int>(sizeof kBlendFactors / sizeof kBlendFactors[0]);

}  // namespace

PPTexture::~PPTexture() {
    // A name of -1 marks a texture created without a GL context, which has nothing to delete.
    if (name_ != -1 && engine::hasContext()) engine::glstate::deleteTexture(static_cast<GLuint>(name_));
}

PPVertexBuffer::PPVertexBuffer(int vertexCount, int vertexSize, unsigned format)
    : block_(new uint8_t[static_cast<size_t>(vertexCount) * static_cast<size_t>(vertexSize)]()),
      vertexCount_(vertexCount),
      vertexSize_(vertexSize),
      format_(format) {}

int PPVertexBuffer::CopyBufferSubData(const void* src, int offset, int length, unsigned /*flags*/) {
    const long long size = static_cast<long long>(vertexCount_) * vertexSize_;
    // The sum is formed in long long, as offset + length could overflow an int and slip under the
    // size.
    if (!src || offset < 0 || length < 0 || static_cast<long long>(offset) + length > size) return -1;
    std::memcpy(block_.get() + offset, src, static_cast<size_t>(length));
    return 0;
}

PPGraphics::~PPGraphics() = default;

// Bytes the format's fields take: position, diffuse and texture coordinates make 12 + 4 + 8 = 24.
// RenderQuads2 walks the same fields with the same sizes, so the two must change together.
int PPGraphics::formatSize(unsigned format) {
    int size = 0;
    if (format & VF_POSITION) size += 12;
    if (format & VF_RHW) size += 4;
    if (format & VF_NORMAL) size += 12;
    if (format & VF_DIFFUSE) size += 4;
    if (format & VF_TEXCOORD) size += 8;
    return size;
}

bool PPGraphics::buildQuadIndexBuffer(int quads) {
    // Indices are 16 bits wide and each quad uses 4 vertices, so they can address at most 16384
    // quads (vertices 0 to 65535).
    if (quads > kMaxQuads) quads = kMaxQuads;
    IIndexBuffer* created = nullptr;
    if (quads <= 0 || CreateIndexBuffer(&created, 0, quads * 6, 0) != 0 || !created) return false;
    quadIndices_.reset(static_cast<PPIndexBuffer*>(created));
    quadIndices_->Lock();
    uint16_t* out = quadIndices_->GetBuffer();
    for (int q = 0; q < quads; ++q) {
        // Two triangles share the diagonal from the first to the third corner. Quad 1 starts at
        // vertex 4 and gets 4, 6, 7 and 4, 5, 6.
        const auto a = static_cast<uint16_t>(q * 4);
        uint16_t* six = out + q * 6;
        six[0] = a;
        six[1] = static_cast<uint16_t>(a + 2);
        six[2] = static_cast<uint16_t>(a + 3);
        six[3] = a;
        six[4] = static_cast<uint16_t>(a + 1);
        six[5] = static_cast<uint16_t>(a + 2);
    }
    quadIndices_->Unlock();
    return true;
}

int PPGraphics::SetRenderState(int state, int value) {
    // Other states are accepted and ignored, so the kit does not see an error for them.
    if (state != RENDER_STATE_BLEND) return 0;
    blending_ = value != 0;
    if (engine::hasContext()) {
        // Switching blending off leaves blendSrc_ and blendDst_ alone, so switching it on again
        // brings back the last pair.
        engine::glstate::blendFunc(blending_ ? engine::BlendFunc{blendSrc_, blendDst_}
                                             : engine::kBlendDisable);
    }
    return 0;
}

int PPGraphics::SetBlendFunc(EBlend src, EBlend dst) {
    const int s = static_cast<int>(src);
    const int d = static_cast<int>(dst);
    // Both values are checked before either is stored; a refused call keeps the old pair intact.
    if (s < 0 || s >= kBlendFactorCount || d < 0 || d >= kBlendFactorCount) return -1;
    blendSrc_ = kBlendFactors[s];
    blendDst_ = kBlendFactors[d];
    // While blending is off the pair is just remembered, and SetRenderState applies it later.
    if (blending_ && engine::hasContext()) engine::glstate::blendFunc(blendSrc_, blendDst_);
    return 0;
}

int PPGraphics::CreateVertexBuffer(IVertexBuffer** /*out*/, int, int, unsigned, unsigned) {
    return -1;
}

int PPGraphics::CreateVertexBuffer2(IVertexBuffer2** out, int vertexCount, int vertexSize, unsigned format,
                                    unsigned /*flags*/) {
    // A vertex may be larger than its fields, the rest being padding, but not smaller: drawing
    // would then read past the vertex.
    if (!out || vertexCount <= 0 || vertexSize <= 0 || vertexSize < formatSize(format)) return -1;
    // Keeps the byte size within int, the type CopyBufferSubData takes its offsets in.
    if (static_cast<long long>(vertexCount) * vertexSize > INT_MAX) return -1;
    *out = new PPVertexBuffer(vertexCount, vertexSize, format);
    return 0;
}

int PPGraphics::CreateIndexBuffer(IIndexBuffer** out, unsigned /*format*/, int count, unsigned /*flags*/) {
    if (!out || count <= 0 || count > INT_MAX / 2) return -1;
    *out = new PPIndexBuffer(count);
    return 0;
}

int PPGraphics::CreateTexture(ITexture** out, CBitmap* bitmap, unsigned /*flags*/) {
    if (!out || !bitmap || !bitmap->GetPixels()) return -1;
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    if (width <= 0 || height <= 0 || width > engine::kMaxImageDimension ||
        height > engine::kMaxImageDimension)
        return -1;
    if (!engine::hasContext()) {
        *out = new PPTexture(-1);
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return -1;
    engine::glstate::bindTexture2DN(0, name);
    // Rows of 4-byte pixels are a multiple of 4 bytes at any width, so this alignment expects no
    // padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bitmap->GetPixels());
    // Just level 0 is uploaded, and GL's default minifying filter needs mipmaps; without this line
    // the texture would be incomplete. OpenGL ES 2 also requires the edge clamping below for sides
    // that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    engine::glstate::invalidate();
    *out = new PPTexture(static_cast<int>(name));
    return 0;
}

int PPGraphics::CreateBitmap(CBitmap** out, unsigned char* pixels, int width, int height, unsigned format) {
    if (!out || !pixels || width <= 0 || height <= 0) return -1;
    *out = new CBitmap(pixels, width, height, format);
    return 0;
}

// The matrix is ignored; vertices reach GL in the coordinates the kit wrote.
int PPGraphics::SetWorldMatrix(const float /*matrix*/[4][4]) {
    return 0;
}

int PPGraphics::SetTexture(int stage, ITexture* texture) {
    if (stage < 0 || stage >= kTextureStages) return -1;
    if (!texture) {
        // Nothing is unbound. The flag for stage 0 makes RenderQuads2 leave out the texture
        // coordinates, while flags of other stages do not affect drawing.
        untextured_[stage] = true;
        return 0;
    }
    // Only unit 0 is ever sampled, whatever stage the kit names.
    auto* mine = dynamic_cast<PPTexture*>(texture);
    if (!mine) return -1;
    const int name = mine->GetOGLTexture();
    if (name != -1 && engine::hasContext()) engine::glstate::bindTexture2DN(0, static_cast<GLuint>(name));
    untextured_[stage] = false;
    return 0;
}

int PPGraphics::RenderQuads(IVertexBuffer* /*buffer*/, int, int, unsigned) {
    return -1;
}

int PPGraphics::RenderQuads2(IVertexBuffer2* buffer, int firstQuad, int quadCount, unsigned /*flags*/) {
    auto* vertices = dynamic_cast<PPVertexBuffer*>(buffer);
    if (!vertices || firstQuad < 0 || quadCount < 0) return -1;
    if (quadCount == 0) return 0;
    const long long lastQuad = static_cast<long long>(firstQuad) + quadCount;
    // Quads 10 to 14 (firstQuad 10, quadCount 5) need 90 indices and 60 vertices. The products are
    // long long, so large arguments cannot wrap past the check.
    if (!quadIndices_ || lastQuad * 6 > quadIndices_->count() || lastQuad * 4 > vertices->vertexCount())
        return -1;
    if (!engine::hasContext()) return 0;

    const unsigned format = vertices->format();
    const auto stride = static_cast<GLsizei>(vertices->vertexSize());
    // field moves through the first vertex in the fixed order of the format. RHW and normal are
    // not drawn but must still be stepped over: with position, normal, diffuse and texture
    // coordinates, colour is at byte 24 and the coordinates at 28.
    const uint8_t* field = vertices->data();
    uint32_t attribs = engine::kVertexAttribFlagNone;
    const uint8_t* position = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* texCoords = nullptr;
    if (format & VF_POSITION) {
        position = field;
        attribs |= engine::kVertexAttribFlagPosition;
        field += 12;
    }
    if (format & VF_RHW) field += 4;
    if (format & VF_NORMAL) field += 12;
    if (format & VF_DIFFUSE) {
        color = field;
        attribs |= engine::kVertexAttribFlagColor;
        field += 4;
    }
    if ((format & VF_TEXCOORD) && !untextured_[0]) {
        texCoords = field;
        attribs |= engine::kVertexAttribFlagTexCoords;
    }
    // The pointers below are addresses in client memory; with a buffer bound, GL would take them
    // as offsets into it.
    engine::glstate::unbindBuffers();
    engine::glstate::enableVertexAttribs(attribs);
    if (position)
        glVertexAttribPointer(engine::kVertexAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, position);
    // GL_TRUE scales each colour byte from 0..255 to 0..1.
    if (color) glVertexAttribPointer(engine::kVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, color);
    if (texCoords)
        glVertexAttribPointer(engine::kVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, stride, texCoords);
    // The index pointer advances 6 entries per skipped quad: firstQuad 10 starts at entry 60,
    // whose value is vertex 40. The vertex pointers therefore stay at the start of the buffer.
    glDrawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_SHORT, quadIndices_->GetBuffer() + firstQuad * 6);
    engine::addDrawCalls(1);
    engine::glstate::invalidate();
    return 0;
}

}  // namespace PPLib
