#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Object.h"
#include "engine/platform/Image.h"
#include "engine/render/GL.h"

namespace engine {

// A GL texture of straight (not premultiplied) RGBA or RGB pixels unless flagged otherwise.
// Made and released on the main thread. Without a context it keeps its pixels and uploads them at
// the first getName() once a context exists; with one, the GL name exists from the start.
class Texture2D : public Object {
public:
    enum class PixelFormat { RGBA8888, RGB888 };

    ENGINE_CREATE_FUNC(Texture2D)
    static Texture2D* createWithImage(Image* image);
    static Texture2D* createWithPixels(const ImagePixels& pixels, bool premultiplied = false);

    ~Texture2D() override;
    bool init() { return true; }
    bool initWithImage(Image* image);
    bool initWithPixels(const ImagePixels& pixels, bool premultiplied = false);
    // Wraps a texture made elsewhere (render textures); the texture owns the name from now on.
    bool initWithName(GLuint name, int pixelsWide, int pixelsHigh, bool premultiplied);

    // 0 without a context.
    GLuint getName();
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // Points: pixels divided by the content scale.
    Size getContentSize() const;
    Size getContentSizeInPixels() const { return Size(float(pixelsWide_), float(pixelsHigh_)); }
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }

    // Replaces a rectangle of pixels (top-left origin, rows top first, 4 bytes each). Refused with
    // a log line when the rectangle leaves the texture or the data is short.
    bool updateSubImage(int x, int y, int width, int height, const uint8_t* rgba, size_t length);

    // Nearest-pixel sampling (pixel fonts, number sheets) or smooth sampling (the default).
    void setAliasTexParameters();
    void setAntiAliasTexParameters();

private:
    bool upload();
    void applyFilter();

    GLuint name_ = 0;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool premultiplied_ = false;
    bool smooth_ = true;
    // Held only until the first upload.
    std::vector<uint8_t> pending_;
};

}  // namespace engine
