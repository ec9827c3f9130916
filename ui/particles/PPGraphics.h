#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GL.h"
#include "kits/particles/Pyro.h"

namespace PPLib {

// One GL texture of the kit; -1 when made without a GL context.
class PPTexture : public PyroParticles::PyroGraphics::ITexture {
public:
    explicit PPTexture(int name) : name_(name) {}
    ~PPTexture() override;
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int GetOGLTexture() const { return name_; }

private:
    int name_;
};

// Vertices in client memory: the device draws straight from the block.
class PPVertexBuffer : public PyroParticles::PyroGraphics::IVertexBuffer2 {
public:
    PPVertexBuffer(int vertexCount, int vertexSize, unsigned format);
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    // -1, touching nothing, when [offset, offset + length) is not inside the block.
    int CopyBufferSubData(const void* src, int offset, int length, unsigned flags) override;

    const uint8_t* data() const { return block_.get(); }
    int vertexCount() const { return vertexCount_; }
    int vertexSize() const { return vertexSize_; }
    unsigned format() const { return format_; }

private:
    std::unique_ptr<uint8_t[]> block_;
    int vertexCount_;
    int vertexSize_;
    unsigned format_;
};

class PPIndexBuffer : public PyroParticles::PyroGraphics::IIndexBuffer {
public:
    explicit PPIndexBuffer(int count) : indices_(static_cast<size_t>(count)) {}
    int Restore() override { return 0; }
    int Invalidate() override { return 0; }
    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    uint16_t* GetBuffer() override { return indices_.data(); }
    int count() const { return static_cast<int>(indices_.size()); }

private:
    std::vector<uint16_t> indices_;
};

// The kit's OpenGL ES 2.0 device. Every GL state it sets goes through the engine's state cache;
// without a GL context it makes no GL call at all (textures are named -1, draws are skipped).
class PPGraphics : public PyroParticles::PyroGraphics::IDevice {
public:
    static constexpr int kTextureStages = 8;
    // Quad q (a = 4q) becomes the triangles a, a+2, a+3 and a, a+1, a+2; 16-bit indices reach
    // 16,384 quads.
    static constexpr int kMaxQuads = 16384;

    PPGraphics() = default;
    ~PPGraphics() override;

    // The shared quad index buffer, built through CreateIndexBuffer; false when refused.
    bool buildQuadIndexBuffer(int quads);
    PPIndexBuffer* quadIndexBuffer() const { return quadIndices_.get(); }
    bool isUntextured(int stage) const { return stage >= 0 && stage < kTextureStages && untextured_[stage]; }

    int SetRenderState(int state, int value) override;
    int SetBlendFunc(EBlend src, EBlend dst) override;
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** out, int vertexCount, int vertexSize,
                           unsigned format, unsigned flags) override;
    int CreateVertexBuffer2(PyroParticles::PyroGraphics::IVertexBuffer2** out, int vertexCount,
                            int vertexSize, unsigned format, unsigned flags) override;
    int CreateIndexBuffer(PyroParticles::PyroGraphics::IIndexBuffer** out, unsigned format, int count,
                          unsigned flags) override;
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** out,
                      PyroParticles::PyroGraphics::CBitmap* bitmap, unsigned flags) override;
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** out, unsigned char* pixels, int width, int height,
                     unsigned format) override;
    int SetWorldMatrix(const float matrix[4][4]) override;
    int SetTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override;
    int RenderQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, int firstQuad, int quadCount,
                    unsigned flags) override;
    int RenderQuads2(PyroParticles::PyroGraphics::IVertexBuffer2* buffer, int firstQuad, int quadCount,
                     unsigned flags) override;
    bool IsRGBA() override { return true; }

    // Bytes of the fields a vertex format names.
    static int formatSize(unsigned format);

private:
    std::unique_ptr<PPIndexBuffer> quadIndices_;
    bool untextured_[kTextureStages] = {};
    bool blending_ = true;
    GLenum blendSrc_ = GL_SRC_ALPHA;
    GLenum blendDst_ = GL_ONE_MINUS_SRC_ALPHA;
};

}  // namespace PPLib
