#pragma once

// Our particle kit: effect files in the ".pyro" text format (README.md), a small deterministic
// simulation, and drawing through a graphics device that the caller supplies. Standard C++ only;
// the kit never touches GL itself.
//
// Ownership: the library is destroyed with DestroyParticleLibrary after every effect file and
// emitter made from it has been released; effect files and emitters release themselves (Release).
// The kit deletes the device objects and bitmaps the device creates for it.

#include <cstdint>
#include <exception>
#include <string>

namespace PyroParticles {

// What the kit throws: a malformed or oversized file (with its line number), a wrong library
// version, a device that refused an object.
class CPyroException : public std::exception {
public:
    explicit CPyroException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const char* GetExceptionMessage() const noexcept { return message_.c_str(); }

private:
    std::string message_;
};

namespace PyroGraphics {

class IDeviceObject {
public:
    virtual ~IDeviceObject() = default;
    virtual int Restore() = 0;
    virtual int Invalidate() = 0;
};

class ITexture : public IDeviceObject {};

// The legacy vertex buffer: a block the kit writes between Lock and Unlock.
class IVertexBuffer : public IDeviceObject {
public:
    virtual void* Lock() = 0;
    virtual int Unlock() = 0;
    virtual int GetSize() const = 0;
};

// The vertex buffer the kit renders from: it copies each run's vertices into it.
class IVertexBuffer2 : public IDeviceObject {
public:
    // 0, or -1 when [offset, offset + length) is not inside the block.
    virtual int CopyBufferSubData(const void* src, int offset, int length, unsigned flags) = 0;
};

// A legacy buffer seen as an IVertexBuffer2 (owns it).
class CVertexBuffer2Adaptor : public IVertexBuffer2 {
public:
    explicit CVertexBuffer2Adaptor(IVertexBuffer* buffer) : buffer_(buffer) {}
    ~CVertexBuffer2Adaptor() override { delete buffer_; }
    int Restore() override { return buffer_->Restore(); }
    int Invalidate() override { return buffer_->Invalidate(); }
    int CopyBufferSubData(const void* src, int offset, int length, unsigned flags) override;
    IVertexBuffer* GetBuffer() const { return buffer_; }

private:
    IVertexBuffer* buffer_;
};

class IIndexBuffer : public IDeviceObject {
public:
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual uint16_t* GetBuffer() = 0;
};

// Pixels handed to CreateTexture. Refers to the pixels, does not copy them; whoever asked the
// device for it deletes it.
class CBitmap {
public:
    CBitmap(unsigned char* pixels, int width, int height, unsigned format)
        : pixels_(pixels), width_(width), height_(height), format_(format) {}
    virtual ~CBitmap() = default;
    unsigned char* GetPixels() const { return pixels_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    unsigned GetFormat() const { return format_; }

private:
    unsigned char* pixels_;
    int width_;
    int height_;
    unsigned format_;
};

// Vertex format bits; fields lie in this order inside a vertex.
enum : unsigned {
    VF_POSITION = 0x1,     // 3 floats
    VF_RHW = 0x4,          // 4 bytes, skipped
    VF_DIFFUSE = 0x8,      // 4 unsigned bytes r, g, b, a
    VF_NORMAL = 0x10,      // 12 bytes, skipped
    VF_TEXCOORD = 0x10000  // 2 floats
};
// Bitmap format: straight (not premultiplied) RGBA, 4 bytes a pixel, rows top first.
constexpr unsigned BITMAP_RGBA = 0;

// The graphics device: every operation returns 0 for success.
class IDevice {
public:
    enum EBlend {
        BLEND_ZERO = 0,
        BLEND_ONE = 1,
        BLEND_DST_COLOR = 2,
        BLEND_ONE_MINUS_DST_COLOR = 3,
        BLEND_SRC_ALPHA = 4,
        BLEND_ONE_MINUS_SRC_ALPHA = 5,
        BLEND_DST_ALPHA = 6,
        BLEND_ONE_MINUS_DST_ALPHA = 7,
        BLEND_SRC_ALPHA_SATURATE = 8,
    };
    // State 0: blending on (value non-zero) or off.
    static constexpr int RENDER_STATE_BLEND = 0;

    virtual int SetRenderState(int state, int value) = 0;
    virtual int SetBlendFunc(EBlend src, EBlend dst) = 0;
    virtual int CreateVertexBuffer(IVertexBuffer** out, int vertexCount, int vertexSize, unsigned format,
                                   unsigned flags) = 0;
    // By default a legacy buffer behind a CVertexBuffer2Adaptor.
    virtual int CreateVertexBuffer2(IVertexBuffer2** out, int vertexCount, int vertexSize, unsigned format,
                                    unsigned flags);
    virtual int CreateIndexBuffer(IIndexBuffer** out, unsigned format, int count, unsigned flags) = 0;
    virtual int CreateTexture(ITexture** out, CBitmap* bitmap, unsigned flags) = 0;
    virtual int CreateBitmap(CBitmap** out, unsigned char* pixels, int width, int height,
                             unsigned format) = 0;
    virtual int SetWorldMatrix(const float matrix[4][4]) = 0;
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    virtual int RenderQuads(IVertexBuffer* buffer, int firstQuad, int quadCount, unsigned flags) = 0;
    // By default the legacy buffer of an adaptor through RenderQuads.
    virtual int RenderQuads2(IVertexBuffer2* buffer, int firstQuad, int quadCount, unsigned flags);
    virtual bool IsRGBA() = 0;
    virtual ~IDevice() = default;
};

}  // namespace PyroGraphics

// The reader a file is loaded from.
class IPyroFileIO {
public:
    virtual ~IPyroFileIO() = default;
    // Bytes copied (0 at the end).
    virtual long Read(void* destination, long count) = 0;
    virtual long Write(const void* source, long count) = 0;
    // Origin 0 start, 1 current, 2 end; 0, or -1 with the position kept.
    virtual int Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
};

// One emitter: its particles, stepped by the caller. Vertices are in the kit's orientation
// (y grows downwards).
class IPyroParticleEmitter {
public:
    // Drops every particle and restarts the emitter's generator and emission.
    virtual void Reset() = 0;
    // Draws the live particles through the device (nothing when there are none).
    virtual void Render() = 0;
    // The same quads as Render(); the count and flag are accepted and have no effect.
    virtual void RenderWithCount(int count, int flag) = 0;
    // Moves the emitter to (x, y, z) at local time `time` and, when `emit` is set, emits what is
    // due over the step that ends there.
    virtual void Place(float time, float step, float x, float y, float z, bool emit) = 0;
    // Ages and moves the live particles by one step, dropping those whose life is over.
    virtual void Advance(float time, float step) = 0;
    virtual const char* GetName() const = 0;
    virtual bool HasParticles() const = 0;
    virtual void Release() = 0;

protected:
    virtual ~IPyroParticleEmitter() = default;
};

// A loaded effect file: its textures and emitter prototypes.
class IPyroFile {
public:
    // Through the library's device; throws when the device refuses one.
    virtual void CreateTextures() = 0;
    virtual void DestroyTextures() = 0;
    // A new emitter of the prototype with that name (the first one), or null.
    virtual IPyroParticleEmitter* CreateEmitter(const char* name) = 0;
    virtual int GetNumEmitters() const = 0;
    // The prototype at an index (file order), null outside; it belongs to the file.
    virtual const IPyroParticleEmitter* GetEmitter(int index) const = 0;
    // Recreates textures that were destroyed and restores the others.
    virtual void RestoreTextures() = 0;
    virtual void Release() = 0;

protected:
    virtual ~IPyroFile() = default;
};

class IPyroParticleLibrary {
public:
    // Reads the whole file during the call; throws CPyroException for a malformed one.
    virtual IPyroFile* LoadPyroFile(IPyroFileIO* reader) = 0;
    virtual void Init(PyroGraphics::IDevice* device, unsigned flags) = 0;
    // Gives back what the library created through the device.
    virtual void Done() = 0;
    virtual int GetMaxRenderQuads() const = 0;

protected:
    virtual ~IPyroParticleLibrary() = default;
};

// The one supported version.
constexpr unsigned PYRO_SDK_VERSION = 65807;

// Throws CPyroException for any other version.
IPyroParticleLibrary* CreateParticleLibrary(unsigned version, unsigned flags);
void DestroyParticleLibrary(IPyroParticleLibrary* library);

}  // namespace PyroParticles
