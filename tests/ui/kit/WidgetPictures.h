/*
 * Writes small PNG files for widget tests, coloured column by column through a callable or in one
 * flat colour. The pixels are built in memory as RGBA rows, encoded, and then written into the
 * test's temporary directory.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ImageFiles.h"
#include "tests/support/TempDir.h"

namespace kit_test {

struct Colour {
    uint8_t r, g, b, a;
};

// A PNG of `width` x `height` pixels in `dir` whose column x has the colour paint(x).
template <typename Paint>
void writeColumns(const testing_support::TempDir& dir, const std::string& name, int width, int height,
                  Paint paint) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour c = paint(x);
            // Rows lie one after another with four bytes a pixel: in a picture 4 wide, pixel (1,
            // 2) starts at byte (2 * 4 + 1) * 4 = 36.
            uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    const auto png = testing_support::makePngRgba(width, height, rgba);
    dir.write(name, std::string(png.begin(), png.end()));
}

inline void writeFlat(const testing_support::TempDir& dir, const std::string& name, int width, int height,
                      Colour colour) {
    writeColumns(dir, name, width, height, [colour](int) { return colour; });
}

}  // namespace kit_test
