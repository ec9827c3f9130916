#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

enum class ImageFormat { Auto, Png, Jpeg, Tiff, WebP, Unknown };

// Decoded pixels: 3 (RGB) or 4 (RGBA, straight alpha) bytes per pixel, rows top first.
// A plain value, so that worker threads can decode without making engine objects.
struct ImagePixels {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> bytes;

    int bytesPerPixel() const { return hasAlpha ? 4 : 3; }
};

// Images come from the resource server too, so decoding treats every byte as untrusted.
constexpr int kMaxImageDimension = 8192;
// The standard progressions take about ten scans, and every scan is a pass over the whole image: a
// file of thousands of them would hold the main thread for tens of seconds.
constexpr int kMaxJpegScans = 100;

// The format the bytes start with (Unknown when none).
ImageFormat detectImageFormat(const uint8_t* data, size_t length);
// False, with `error` set, for truncated, corrupt, oversized or unsupported data.
bool decodeImage(const uint8_t* data, size_t length, ImageFormat format, ImagePixels& out,
                 std::string& error);
// An 8-bit RGBA PNG (no interlacing, default compression and filters) of `width` x 4 bytes per row,
// rows top first, written atomically: the old file stays when anything fails.
bool savePngFile(const std::string& path, const uint8_t* rgba, int width, int height);
// The PNG in memory.
bool encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error);

class Image : public Object {
public:
    ENGINE_CREATE_FUNC(Image)
    bool init() { return true; }

    // Null (with the reason in the log) when the data cannot be decoded.
    static Image* createWithImageData(const uint8_t* data, size_t length,
                                      ImageFormat format = ImageFormat::Auto);
    static Image* createWithImageFile(const std::string& path, ImageFormat format = ImageFormat::Auto);
    static Image* createWithPixels(ImagePixels pixels);

    bool initWithImageData(const uint8_t* data, size_t length, ImageFormat format = ImageFormat::Auto);
    bool initWithImageFile(const std::string& path, ImageFormat format = ImageFormat::Auto);
    bool initWithPixels(ImagePixels pixels);

    int getWidth() const { return pixels_.width; }
    int getHeight() const { return pixels_.height; }
    bool hasAlpha() const { return pixels_.hasAlpha; }
    int getBytesPerPixel() const { return pixels_.bytesPerPixel(); }
    const uint8_t* getData() const { return pixels_.bytes.data(); }
    size_t getDataLength() const { return pixels_.bytes.size(); }
    const ImagePixels& pixels() const { return pixels_; }
    // RGBA of one pixel, (0, 0) at the top left; all zero outside the image.
    void pixelAt(int x, int y, uint8_t rgba[4]) const;

    // Saves as an RGBA PNG (RGB images get alpha 255).
    bool saveToFile(const std::string& path) const;

private:
    ImagePixels pixels_;
};

}  // namespace engine
