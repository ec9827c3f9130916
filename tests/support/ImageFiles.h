#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Small encoded images made in memory for decoder and texture tests.

// An 8-bit RGBA PNG of `rgba` (rows top first).
std::vector<uint8_t> makePngRgba(int width, int height, const std::vector<uint8_t>& rgba);
// A PNG in a given libpng colour type and bit depth, from one sample per channel per pixel
// (for palette images the samples are palette indices and `palette` holds RGB triples,
// `paletteAlpha` the tRNS entries).
std::vector<uint8_t> makePngRaw(int width, int height, int colorType, int bitDepth,
                                const std::vector<uint16_t>& samples,
                                const std::vector<uint8_t>& palette = {},
                                const std::vector<uint8_t>& paletteAlpha = {});
// A baseline JPEG of `rgb` (rows top first).
std::vector<uint8_t> makeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality = 95);
// A progressive JPEG of `rgb`: libjpeg's standard progression when `scans` is 0, otherwise exactly
// `scans` scans (4 to 190): the DC scan, then the AC coefficients of each colour cut into bands.
std::vector<uint8_t> makeProgressiveJpeg(int width, int height, const std::vector<uint8_t>& rgb, int scans);

}  // namespace testing_support
