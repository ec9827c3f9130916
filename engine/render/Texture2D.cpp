/*
 * Turns decoded pixels into GL textures, and holds the pixels in memory for as long as there is no
 * GL context to receive them. Initialisation checks and copies the pixels, then uploads them at
 * once if it can; otherwise getName() uploads them on first use. The upload empties the held copy,
 * so updateSubImage() can tell from it whether to edit memory or the GL texture. The sampling
 * choice works the same way: it is remembered as a flag and applied to GL when a name exists.
 */
#include "engine/render/Texture2D.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLStateCache.h"

namespace engine {

Texture2D* Texture2D::createWithImage(Image* image) {
    return createObjectWith<Texture2D>(&Texture2D::initWithImage, image);
}

Texture2D* Texture2D::createWithPixels(const ImagePixels& pixels, bool premultiplied) {
    return createObjectWith<Texture2D>(&Texture2D::initWithPixels, pixels, premultiplied);
}

Texture2D::~Texture2D() {
    // With no context there is no GL object left to delete, so the name is simply dropped.
    if (name_ && hasContext()) glstate::deleteTexture(name_);
}

bool Texture2D::initWithImage(Image* image) {
    if (!image) return false;
    return initWithPixels(image->pixels(), false);
}

bool Texture2D::initWithPixels(const ImagePixels& pixels, bool premultiplied) {
    if (!checkMainThread("Texture2D")) return false;
    // Computed before the sign check. A negative side wraps to a huge unsigned value, which is
    // well defined, and the test below refuses it by its sign.
    size_t expected = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) *
                      static_cast<size_t>(pixels.bytesPerPixel());
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > kMaxImageDimension ||
        pixels.height > kMaxImageDimension || pixels.bytes.size() != expected) {
        log(LogLevel::Error, "texture: %d x %d pixels with %zu bytes refused", pixels.width, pixels.height,
            pixels.bytes.size());
        return false;
    }
    pixelsWide_ = pixels.width;
    pixelsHigh_ = pixels.height;
    format_ = pixels.hasAlpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    premultiplied_ = premultiplied;
    // A copy, so the caller may free its pixels; upload() reads from this member whether it runs
    // now or later.
    pending_ = pixels.bytes;
    if (hasContext()) return upload();
    return true;
}

// Takes over the name only on success; after a false return it still belongs to the caller. The
// held pixels stay empty, so getName() has nothing to upload and updates go straight to GL.
bool Texture2D::initWithName(GLuint name, int pixelsWide, int pixelsHigh, bool premultiplied) {
    if (!name || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    name_ = name;
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    format_ = PixelFormat::RGBA8888;
    premultiplied_ = premultiplied;
    return true;
}

bool Texture2D::upload() {
    glGenTextures(1, &name_);
    // Texture parameters and image data go to the bound texture, so the bind must come before
    // applyFilter().
    glstate::bindTexture2D(name_);
    applyFilter();
    // Rows are packed without padding. GL's default alignment of 4 would read a 5-pixel RGB row,
    // 15 bytes long, as 16 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = format_ == PixelFormat::RGBA8888 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), pixelsWide_, pixelsHigh_, 0, format,
                 GL_UNSIGNED_BYTE, pending_.data());
    // clear() alone keeps the capacity, hence the shrink. The pixels go even when the upload
    // fails, so getName() does not try again and returns 0.
    pending_.clear();
    pending_.shrink_to_fit();
    if (glGetError() != GL_NO_ERROR) {
        log(LogLevel::Error, "texture: upload of %d x %d pixels failed", pixelsWide_, pixelsHigh_);
        glstate::deleteTexture(name_);
        name_ = 0;
        return false;
    }
    return true;
}

GLuint Texture2D::getName() {
    if (!name_ && !pending_.empty() && hasContext()) upload();
    return name_;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    return Size(static_cast<float>(pixelsWide_) / scale, static_cast<float>(pixelsHigh_) / scale);
}

bool Texture2D::updateSubImage(int x, int y, int width, int height, const uint8_t* rgba, size_t length) {
    // Written as a subtraction because x + width could overflow an int. In a texture 64 wide, x =
    // 60 with width 4 passes (4 <= 4) and width 5 is refused.
    bool inside =
        x >= 0 && y >= 0 && width > 0 && height > 0 && width <= pixelsWide_ - x && height <= pixelsHigh_ - y;
    if (!inside) {
        log(LogLevel::Error, "texture: update (%d, %d, %d x %d) outside %d x %d refused", x, y, width, height,
            pixelsWide_, pixelsHigh_);
        return false;
    }
    // The input has 4 bytes per pixel even when the texture is RGB.
    size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!rgba || length < needed) {
        log(LogLevel::Error, "texture: update of %d x %d needs %zu bytes, has %zu", width, height, needed,
            length);
        return false;
    }
    if (!pending_.empty()) {
        // Not uploaded yet: change the held pixels.
        size_t bpp = format_ == PixelFormat::RGBA8888 ? 4 : 3;
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col) {
                // Copying bpp bytes drops the alpha for an RGB texture. There, with a width of 10
                // and a rectangle at (2, 1), the first pixel lands at byte (1 * 10 + 2) * 3 = 36.
                const uint8_t* src = rgba + (static_cast<size_t>(row) * width + col) * 4;
                uint8_t* dst =
                    pending_.data() + ((static_cast<size_t>(y) + row) * pixelsWide_ + x + col) * bpp;
                std::memcpy(dst, src, bpp);
            }
        }
        return true;
    }
    if (!getName()) return false;
    glstate::bindTexture2D(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format_ == PixelFormat::RGBA8888) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        // GL wants the same format the texture was created with, so the alpha bytes are squeezed
        // out first: i advances by 3 in the output while j advances by 4 in the input.
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
        for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) std::memcpy(&rgb[i], rgba + j, 3);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    return true;
}

// Works on the currently bound texture; callers bind theirs first.
void Texture2D::applyFilter() {
    GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Sizes need not be powers of two, which ES 2.0 allows only with edge clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Before the upload only the flag changes, and upload() applies it later.
void Texture2D::setAliasTexParameters() {
    smooth_ = false;
    if (name_) {
        glstate::bindTexture2D(name_);
        applyFilter();
    }
}

void Texture2D::setAntiAliasTexParameters() {
    smooth_ = true;
    if (name_) {
        glstate::bindTexture2D(name_);
        applyFilter();
    }
}

}  // namespace engine
