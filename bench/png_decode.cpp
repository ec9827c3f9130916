// PNG decode of a 1024 x 1024 atlas through the engine's Image against libpng's own reader with no
// engine around it (target: the engine within 1.2 times libpng alone).
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Image.h"

namespace {

constexpr int kSide = 1024;

// An atlas-like picture: flat-coloured tiles with soft edges and some noise, so that the PNG
// filters and zlib see what real atlases give them.
const std::vector<uint8_t>& atlasPng() {
    static const std::vector<uint8_t> png = [] {
        std::mt19937 random(7);
        std::vector<uint8_t> rgba(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                int tile = (x / 64) * 17 + (y / 64) * 31;
                int edge = std::min(std::min(x % 64, 63 - x % 64), std::min(y % 64, 63 - y % 64));
                p[0] = static_cast<uint8_t>(tile * 7 + (random() % 8));
                p[1] = static_cast<uint8_t>(tile * 13 + x / 8);
                p[2] = static_cast<uint8_t>(tile * 29 + y / 8);
                p[3] = static_cast<uint8_t>(edge >= 4 ? 255 : edge * 64);
            }
        std::vector<uint8_t> encoded;
        std::string error;
        engine::encodePng(rgba.data(), kSide, kSide, encoded, error);
        return encoded;
    }();
    return png;
}

void BM_ImageDecodePng(benchmark::State& state) {
    const auto& png = atlasPng();
    for (auto _ : state) {
        engine::ImagePixels pixels;
        std::string error;
        bool ok = engine::decodeImage(png.data(), png.size(), engine::ImageFormat::Auto, pixels, error);
        if (!ok) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pixels.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_ImageDecodePng)->Unit(benchmark::kMillisecond);

// The plain libpng read of the same bytes into RGBA rows.
void BM_LibpngAlone(benchmark::State& state) {
    const auto& png = atlasPng();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
            state.SkipWithError(image.message);
            break;
        }
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
            state.SkipWithError(image.message);
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

}  // namespace
