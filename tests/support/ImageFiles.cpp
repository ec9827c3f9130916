/*
 * Encodes small PNG and JPEG images in memory, as input for tests of decoding. Plain RGBA goes
 * through the engine's own encoder, while makePngRaw drives libpng directly to reach other colour
 * types and bit depths. Both JPEG makers share encodeJpegWith, whose last argument picks baseline
 * or progressive output. The PNG makers throw when encoding fails.
 */
#include "tests/support/ImageFiles.h"

#include <jpeglib.h>
#include <png.h>

#include <stdexcept>

#include "engine/platform/Image.h"

namespace testing_support {

std::vector<uint8_t> makePngRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    std::string error;
    if (!engine::encodePng(rgba.data(), width, height, out, error)) throw std::runtime_error(error);
    return out;
}

namespace {
// libpng hands over its output piece by piece; the io pointer is the vector that was given to
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
void noFlush(png_structp) {}
}  // namespace

std::vector<uint8_t> makePngRaw(int width, int height, int colorType, int bitDepth,
                                const std::vector<uint16_t>& samples, const std::vector<uint8_t>& palette,
                                const std::vector<uint8_t>& paletteAlpha) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where the structures are freed and the
    // failure becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng refused the test image");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Colours are taken three bytes at a time, and one or two bytes left over at the end are
    // ignored.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!paletteAlpha.empty())
        png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
    // This writes the header chunks, so the palette and its alpha have to be set before it.
    png_write_info(png, info);
    int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                   : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                   : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                            : 1;
    // Pack each row at the bit depth, most significant bits first, 16-bit samples big-endian.
    size_t rowBits = static_cast<size_t>(width) * channels * bitDepth;
    // Rounded up to whole bytes: five one-channel samples of 2 bits are 10 bits and take 2 bytes.
    std::vector<uint8_t> row((rowBits + 7) / 8);
    for (int y = 0; y < height; ++y) {
        // Samples narrower than a byte are ORed in below, so bits of the previous row must be gone
        // first.
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; i < width * channels; ++i) {
            uint16_t sample = samples[static_cast<size_t>(y) * width * channels + i];
            if (bitDepth == 16) {
                row[i * 2] = static_cast<uint8_t>(sample >> 8);
                row[i * 2 + 1] = static_cast<uint8_t>(sample & 0xFF);
            } else if (bitDepth == 8) {
                row[i] = static_cast<uint8_t>(sample);
            } else {
                size_t bit = static_cast<size_t>(i) * bitDepth;
                // At 2 bits, sample 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4, so a
                // value of 3 adds 0x30 to the first byte. A sample must fit its bit depth or it
                // spills into its neighbour.
                row[bit / 8] |= static_cast<uint8_t>(sample << (8 - bitDepth - bit % 8));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// The AC coefficients 1..63 of each of the three components cut into bands, `scans` - 1 bands in all.
std::vector<jpeg_scan_info> bandedScans(int scans) {
    // Four scans are the DC scan and one band per component; 190 are the DC scan and a band for
    // each of the 3 * 63 coefficients.
    if (scans < 4 || scans > 1 + 3 * 63) throw std::invalid_argument("scan count out of range");
    std::vector<jpeg_scan_info> script;
    // Zero-initialised, so the coefficient range is 0 to 0, which is DC only. This is the one scan
    // that may hold all three components; progressive AC scans take one each.
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    for (int c = 0; c < 3; ++c) dc.component_index[c] = c;
    script.push_back(dc);
    for (int c = 0; c < 3; ++c) {
        // The remainder goes to the first components: 6 scans leave 5 bands, shared out as 2, 2
        // and 1.
        const int bands = (scans - 1) / 3 + (c < (scans - 1) % 3 ? 1 : 0);
        for (int b = 0; b < bands; ++b) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            // Integer division makes the bands meet without gap or overlap: with two bands they
            // are 1 to 31 and 32 to 63.
            ac.Ss = 1 + b * 63 / bands;
            ac.Se = (b + 1) * 63 / bands;
            script.push_back(ac);
        }
    }
    return script;
}

// A negative progressiveScans gives a baseline file, 0 the library's standard progression, and a
// positive number that many scans.
std::vector<uint8_t> encodeJpegWith(int width, int height, const std::vector<uint8_t>& rgb, int quality,
                                    int progressiveScans) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space to be set already, and resets quality and scan script, so both
    // are chosen after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Declared outside the branch because libjpeg keeps only a pointer to the script and reads it
    // until compression ends.
    std::vector<jpeg_scan_info> script;
    if (progressiveScans == 0) {
        jpeg_simple_progression(&info);
    } else if (progressiveScans > 0) {
        script = bandedScans(progressiveScans);
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied after jpeg_finish_compress, which is what sets the final buffer and size.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

}  // namespace

std::vector<uint8_t> makeJpeg(int width, int height, const std::vector<uint8_t>& rgb, int quality) {
    return encodeJpegWith(width, height, rgb, quality, -1);
}

std::vector<uint8_t> makeProgressiveJpeg(int width, int height, const std::vector<uint8_t>& rgb, int scans) {
    return encodeJpegWith(width, height, rgb, 95, scans);
}

}  // namespace testing_support
