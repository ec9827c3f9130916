/*
 * Checks the JPEG encoder by decoding its output with libjpeg and comparing size and colours with
 * the source pixels. The picture is red above blue with a varying alpha, so a flipped row order or
 * a misread fourth byte would show in the sampled pixels. Input that cannot be encoded must be
 * refused with the output left empty.
 */
#include "util/JpegWriter.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads the encoded bytes back with the library's decoder.
Decoded decode(const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The standard error manager ends the process on a fatal error, so undecodable bytes stop the
    // whole test program instead of failing one check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    // This has to come after jpeg_read_header, which sets the default, and before
    // jpeg_start_decompress, which uses it.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Decoded decoded;
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and selects the next
    // row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            decoded.rgb.data() + static_cast<std::size_t>(info.output_scanline) * decoded.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return decoded;
}

TEST(JpegWriterTest, EncodesRowsFromTheTopAndDropsAlpha) {
    // 16 x 16 RGBA: top half red, bottom half blue, alpha varying.
    const int w = 16, h = 16;
    std::vector<unsigned char> rgba(w * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[(y * w + x) * 4];
            p[0] = y < 8 ? 255 : 0;
            p[1] = 0;
            p[2] = y < 8 ? 0 : 255;
            p[3] = static_cast<unsigned char>(x * 16);
        }
    }
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(encodeJpeg(rgba.data(), w, h, true, 95, &bytes));
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);  // start of image
    const Decoded decoded = decode(bytes);
    ASSERT_EQ(decoded.width, w);
    ASSERT_EQ(decoded.height, h);
    // Row 2, column 3 starts at byte (2 * 16 + 3) * 3 = 105. Rows 2 and 13 lie well away from the
    // colour edge at row 8, and the limits are wide because JPEG is lossy.
    const unsigned char* top = &decoded.rgb[(2 * w + 3) * 3];
    const unsigned char* bottom = &decoded.rgb[(13 * w + 3) * 3];
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
}

TEST(JpegWriterTest, RefusesBlocksItCannotEncode) {
    std::vector<unsigned char> bytes;
    const unsigned char pixel[3] = {1, 2, 3};
    EXPECT_FALSE(encodeJpeg(nullptr, 1, 1, false, 90, &bytes));
    EXPECT_FALSE(encodeJpeg(pixel, 0, 1, false, 90, &bytes));
    EXPECT_FALSE(encodeJpeg(pixel, 1, -1, false, 90, &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(encodeJpeg(pixel, 1, 1, false, 90, &bytes));
}

}  // namespace
