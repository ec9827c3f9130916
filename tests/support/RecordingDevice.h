/*
 * Stands in for a graphics device so that particle code can run with no GPU and be checked
 * afterwards. The device creates the textures and buffers, and these keep a pointer back to it: a
 * texture updates its live count, and a vertex buffer adds to its log and its byte stream. A
 * caller runs its particle code, reads the public fields, then calls clear() before the next
 * measurement. The device must outlive its textures and vertex buffers, since they use that
 * pointer without owning it.
 */
#pragma once

// A particle-kit device that draws nothing and records what it is asked: each call as a line of
// text ("SetBlendFunc 4 5"), and every vertex byte copied into its vertex buffers. Header-only and
// free of GoogleTest, because the particle benchmark uses it too.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kits/particles/Pyro.h"

namespace testing_support {

class RecordingDevice : public PyroParticles::PyroGraphics::IDevice {
public:
    class Texture : public PyroParticles::PyroGraphics::ITexture {
    public:
        Texture(RecordingDevice* device, int id, int width, int height)
            : device_(device), id_(id), width_(width), height_(height) {
            // The destructor takes this back, so liveTextures is the number of textures not yet
            // deleted, and a test can find a leak by comparing it before and after.
            ++device_->liveTextures;
        }
        ~Texture() override { --device_->liveTextures; }
        int Restore() override {
            device_->record("Restore texture " + std::to_string(id_));
            return 0;
        }
        int Invalidate() override { return 0; }
        int id() const { return id_; }
        int width() const { return width_; }
        int height() const { return height_; }

    private:
        RecordingDevice* device_;
        int id_, width_, height_;
    };

    class VertexBuffer : public PyroParticles::PyroGraphics::IVertexBuffer2 {
    public:
        VertexBuffer(RecordingDevice* device, size_t bytes) : device_(device), block_(bytes) {}
        int Restore() override { return 0; }
        int Invalidate() override { return 0; }
        // The call is logged before its range is checked, so a refused copy appears in calls but
        // adds nothing to vertexBytes. In a buffer of 4 vertices of 24 bytes (96 bytes), offset 48
        // with length 48 just fits, while offset 72 with length 48 would end at 120 and answers
        // -1.
        int CopyBufferSubData(const void* src, int offset, int length, unsigned /*flags*/) override {
            device_->record("CopyBufferSubData " + std::to_string(offset) + " " + std::to_string(length));
            // The sign tests have to come before the casts: as size_t, offset -1 plus length 1
            // wraps round to 0 and would pass the size test.
            if (!src || offset < 0 || length < 0 ||
                static_cast<size_t>(offset) + static_cast<size_t>(length) > block_.size())
                return -1;
            std::memcpy(block_.data() + offset, src, static_cast<size_t>(length));
            const auto* bytes = static_cast<const uint8_t*>(src);
            // Bytes are appended in call order whatever their offset, so writing the same range
            // twice leaves both versions here, while block_ keeps the later one.
            if (device_->keepVertices)
                device_->vertexBytes.insert(device_->vertexBytes.end(), bytes, bytes + length);
            return 0;
        }
        size_t size() const { return block_.size(); }

    private:
        RecordingDevice* device_;
        std::vector<uint8_t> block_;
    };

    class IndexBuffer : public PyroParticles::PyroGraphics::IIndexBuffer {
    public:
        // The count must not be negative, as the cast would turn it into a huge size;
        // CreateIndexBuffer refuses zero and below first. The indices start at zero and can be
        // written through GetBuffer with or without Lock.
        explicit IndexBuffer(int count) : indices_(static_cast<size_t>(count)) {}
        int Restore() override { return 0; }
        int Invalidate() override { return 0; }
        int Lock() override { return 0; }
        int Unlock() override { return 0; }
        uint16_t* GetBuffer() override { return indices_.data(); }

    private:
        std::vector<uint16_t> indices_;
    };

    // Every call in order; set recordCalls false to keep only the counts.
    std::vector<std::string> calls;
    bool recordCalls = true;
    // Every vertex byte copied, in order.
    std::vector<uint8_t> vertexBytes;
    bool keepVertices = true;
    // CreateTexture answers -1 while this is set.
    bool refuseTextures = false;
    // Kept by the Texture constructor and destructor. clear() leaves it alone because textures may
    // still be alive then.
    int liveTextures = 0;
    // The pixels of every texture made, in order (straight RGBA, rows top first), while
    // keepTexturePixels is set.
    std::vector<std::vector<unsigned char>> texturePixels;
    bool keepTexturePixels = true;
    long quadsRendered = 0;
    long renderCalls = 0;

    // Starts a new measurement without forgetting the textures: liveTextures, texturePixels, the
    // switches and the id counter keep their values, so the next texture made does not reuse an
    // earlier id.
    void clear() {
        calls.clear();
        vertexBytes.clear();
        quadsRendered = 0;
        renderCalls = 0;
    }
    // Callers build the line before this test, so turning recordCalls off saves the storage but
    // not the formatting.
    void record(std::string line) {
        if (recordCalls) calls.push_back(std::move(line));
    }

    int SetRenderState(int state, int value) override {
        record("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
        return 0;
    }
    int SetBlendFunc(EBlend src, EBlend dst) override {
        record("SetBlendFunc " + std::to_string(static_cast<int>(src)) + " " +
               std::to_string(static_cast<int>(dst)));
        return 0;
    }
    // The first vertex buffer interface is refused here and in RenderQuads, with no line in the
    // log. Code under test has to go through CreateVertexBuffer2 and RenderQuads2.
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** /*out*/, int, int, unsigned,
                           unsigned) override {
        return -1;
    }
    int CreateVertexBuffer2(PyroParticles::PyroGraphics::IVertexBuffer2** out, int vertexCount,
                            int vertexSize, unsigned format, unsigned /*flags*/) override {
        record("CreateVertexBuffer2 " + std::to_string(vertexCount) + " " + std::to_string(vertexSize) + " " +
               std::to_string(format));
        // Zero or negative sizes are refused before the multiplication. 4 vertices of 24 bytes
        // make a block of 96. The new buffer belongs to the caller.
        if (!out || vertexCount <= 0 || vertexSize <= 0) return -1;
        *out = new VertexBuffer(this, static_cast<size_t>(vertexCount) * static_cast<size_t>(vertexSize));
        return 0;
    }
    int CreateIndexBuffer(PyroParticles::PyroGraphics::IIndexBuffer** out, unsigned /*format*/, int count,
                          unsigned /*flags*/) override {
        record("CreateIndexBuffer " + std::to_string(count));
        if (!out || count <= 0) return -1;
        *out = new IndexBuffer(count);
        return 0;
    }
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** out,
                      PyroParticles::PyroGraphics::CBitmap* bitmap, unsigned /*flags*/) override {
        // This test comes before the log line because that line reads the bitmap's size. A call
        // refused by refuseTextures is therefore logged, and one without pixels is not.
        if (!out || !bitmap || !bitmap->GetPixels()) return -1;
        record("CreateTexture " + std::to_string(bitmap->GetWidth()) + "x" +
               std::to_string(bitmap->GetHeight()));
        if (refuseTextures) return -1;
        // Four bytes are copied for each pixel, 24 for a 2 x 3 bitmap, so the copy stays readable
        // after the bitmap is gone.
        if (keepTexturePixels)
            texturePixels.emplace_back(
                bitmap->GetPixels(),
                bitmap->GetPixels() + static_cast<size_t>(bitmap->GetWidth()) * bitmap->GetHeight() * 4);
        *out = new Texture(this, ++texturesMade_, bitmap->GetWidth(), bitmap->GetHeight());
        return 0;
    }
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** out, unsigned char* pixels, int width, int height,
                     unsigned format) override {
        if (!out) return -1;
        *out = new PyroParticles::PyroGraphics::CBitmap(pixels, width, height, format);
        return 0;
    }
    int SetWorldMatrix(const float /*matrix*/[4][4]) override { return 0; }
    int SetTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override {
        // The cast gives null both for a null texture and for one that is not this device's class,
        // so both are logged as "null".
        auto* mine = dynamic_cast<Texture*>(texture);
        record("SetTexture " + std::to_string(stage) + " " +
               (mine ? std::to_string(mine->id()) : std::string("null")));
        return 0;
    }
    int RenderQuads(PyroParticles::PyroGraphics::IVertexBuffer* /*buffer*/, int, int, unsigned) override {
        return -1;
    }
    int RenderQuads2(PyroParticles::PyroGraphics::IVertexBuffer2* /*buffer*/, int firstQuad, int quadCount,
                     unsigned /*flags*/) override {
        record("RenderQuads2 " + std::to_string(firstQuad) + " " + std::to_string(quadCount));
        // The counters move even when recordCalls is off, which lets a long run be measured
        // without storing its lines.
        ++renderCalls;
        quadsRendered += quadCount;
        return 0;
    }
    bool IsRGBA() override { return true; }

private:
    // Raised before use, so ids start at 1. A refused texture takes no id.
    int texturesMade_ = 0;
};

}  // namespace testing_support
