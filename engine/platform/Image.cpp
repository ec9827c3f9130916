/*
 * Decodes PNG and JPEG data into rows of 8-bit RGB or RGBA without padding, and encodes RGBA
 * pixels as PNG. decodeImage checks the leading bytes against the requested format and passes the
 * data to decodePng or decodeJpeg; the Image init methods store the result and log failures, and
 * loads from a file also report them to FileUtils. Saving goes through encodePng into memory, then
 * through the atomic file write. Both libraries report errors by longjmp to a setjmp in the
 * function that called them, which is why their working state sits in heap structs and each
 * landing point frees the library's objects and empties the output.
 */
#include "engine/platform/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

const char* formatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "PNG";
        case ImageFormat::Jpeg:
            return "JPEG";
        case ImageFormat::Tiff:
            return "TIFF";
        case ImageFormat::WebP:
            return "WebP";
        default:
            return "unknown";
    }
}

// ---- PNG ----------------------------------------------------------------------------------------

// Everything the decoder touches lives here, on the heap, so that a longjmp out of libpng skips
// no C++ destructor and leaves no local in an indeterminate state.
struct PngReadState {
    // The input belongs to the caller and must last for the whole decode. offset stays at or below
    // length, which the subtraction in pngRead relies on.
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t offset = 0;
    std::string error;
    std::vector<png_bytep> rows;
};

// Compares with what remains instead of adding to the offset, so a huge count cannot wrap. With
// length 100 and offset 90, a request for 16 bytes exceeds the 10 left and fails. png_error does
// not return, so the copy is then skipped.
void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (count > state->length - state->offset) png_error(png, "data ends early");
    std::memcpy(out, state->data + state->offset, count);
    state->offset += count;
}

// Keeps the first message, as the one nearest the cause. libpng requires that an error handler
// does not return, hence the jump.
void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
    if (state && state->error.empty()) state->error = message;
    png_longjmp(png, 1);
}

// Swallows warnings, which libpng would otherwise print to stderr; the image still loads.
void pngWarning(png_structp, png_const_charp) {}

bool decodePng(const uint8_t* data, size_t length, ImagePixels& out, std::string& error) {
    auto state = std::make_unique<PngReadState>();
    state->data = data;
    state->length = length;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), pngError, pngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    // From here on libpng errors land in this block. png, info and state are not reassigned after
    // the setjmp, so their values are still defined after a jump. The output may hold some decoded
    // rows by then and is emptied.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = state->error.empty() ? "corrupt PNG" : state->error;
        out = ImagePixels();
        return false;
    }
    png_set_read_fn(png, state.get(), pngRead);
    // Makes png_read_info refuse larger images, before any pixel memory is allocated.
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // Palette, grey and 16-bit images become 8-bit RGB or RGBA.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Also scales the values: in a 1-bit image, 1 becomes 255.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Transparency kept in a separate chunk becomes a real alpha channel, so such an image comes
    // out as RGBA.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Keeps the high byte of each sample: 0x12FF becomes 0x12.
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Must follow all the transformations and precede the queries below, which then describe the
    // converted rows and not those in the file.
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4) png_error(png, "unexpected channel count");
    size_t rowBytes = png_get_rowbytes(png, info);
    // The rest of the code finds pixels by width times channels, so a row must have no padding and
    // one byte per channel: 10 RGBA pixels make 40 bytes.
    if (rowBytes != static_cast<size_t>(width) * static_cast<size_t>(channels))
        png_error(png, "unexpected row size");
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.hasAlpha = channels == 4;
    // Sized once, before the row pointers are taken; a later resize would leave them dangling. For
    // a 3 x 2 RGB image the rows start at bytes 0 and 9.
    out.bytes.resize(rowBytes * height);
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = out.bytes.data() + rowBytes * y;
    png_read_image(png, state->rows.data());
    // Reading the end checks the last chunk's CRC and that the file is whole.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The write counterpart of PngReadState. out points to the caller's vector, which grows as libpng
// hands over pieces of the file.
struct PngWriteState {
    std::vector<uint8_t>* out = nullptr;
    std::string error;
    std::vector<png_const_bytep> rows;
};

void pngWrite(png_structp png, png_bytep data, png_size_t count) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + count);
}

// Memory output has nothing to flush, but the function is still needed: given null, libpng would
// install its own, which treats the io pointer as a FILE.
void pngFlush(png_structp) {}

void pngWriteError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    if (state && state->error.empty()) state->error = message;
    png_longjmp(png, 1);
}

// ---- JPEG ---------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which prints the message and ends the process.
void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    longjmp(error->jump, 1);
}

// A warning (level -1) is corrupt or missing data, such as the premature end that libjpeg would
// otherwise fill with grey: that is a failure here.
void jpegEmitMessage(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages and are ignored.
    if (level < 0) jpegErrorExit(info);
}

// Called before every row of input is consumed, so a scan past the limit is refused before it is read.
void jpegProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    // A scan number equal to the limit still passes. A small progressive file can hold a great
    // many scans, each costing work over the whole image, so file size alone does not bound the
    // decoding time.
    if (decompress->input_scan_number <= kMaxJpegScans) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::snprintf(error->message, sizeof error->message, "more than %d scans", kMaxJpegScans);
    longjmp(error->jump, 1);
}

// info points to the error manager and the progress monitor inside this struct, so the struct must
// not move or go away before info is destroyed.
struct JpegReadState {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress;
    std::vector<JSAMPROW> rows;
};

bool decodeJpeg(const uint8_t* data, size_t length, ImagePixels& out, std::string& error) {
    auto state = std::make_unique<JpegReadState>();
    jpeg_decompress_struct& info = state->info;
    // Installed before the decompressor is created, since creation itself may report an error.
    info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = jpegErrorExit;
    state->error.manager.emit_message = jpegEmitMessage;
    state->error.message[0] = '\0';
    if (setjmp(state->error.jump)) {
        jpeg_destroy_decompress(&info);
        error = state->error.message[0] ? state->error.message : "corrupt JPEG";
        out = ImagePixels();
        return false;
    }
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, which clears the info struct except for its error manager
    // and would wipe an earlier progress pointer.
    state->progress = jpeg_progress_mgr{};
    state->progress.progress_monitor = jpegProgress;
    info.progress = &state->progress;
    // The bytes are read in place, not copied.
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        error = "no JPEG image";
        return false;
    }
    // Checked between header and start, because jpeg_start_decompress allocates its buffers from
    // these dimensions.
    if (info.image_width > static_cast<JDIMENSION>(kMaxImageDimension) ||
        info.image_height > static_cast<JDIMENSION>(kMaxImageDimension)) {
        jpeg_destroy_decompress(&info);
        error = "image too large";
        return false;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        error = "CMYK JPEG is not supported";
        return false;
    }
    // Reading the header fills in a default output colour space, so this has to come after it and
    // before the start. Grey images are widened to three channels as well.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        error = "unexpected channel count";
        return false;
    }
    size_t rowBytes = static_cast<size_t>(info.output_width) * 3;
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.hasAlpha = false;
    out.bytes.resize(rowBytes * info.output_height);
    // jpeg_read_scanlines advances output_scanline, which ends the loop. At width 100 a row takes
    // 300 bytes, so scanline 5 is written from byte 1500. Data that ends early raises a warning,
    // which jumps out of the loop through jpegEmitMessage.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.bytes.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Reads on to the end of the image, so an error after the last row still fails the decode.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    auto data = FileUtils::getInstance().getFileData(path);
    if (!data) return false;
    bytes = std::move(*data);
    return true;
}

}  // namespace

// Each length test comes before the bytes it covers, so short input is simply Unknown. TIFF has a
// mark for each byte order. RIFF is a container that other formats share, so WebP also needs the
// name at byte 8. TIFF and WebP are recognised although decodeImage refuses them, which lets a
// mismatch message name the format found.
ImageFormat detectImageFormat(const uint8_t* data, size_t length) {
    if (!data) return ImageFormat::Unknown;
    if (length >= 8 && std::memcmp(data, kPngMagic, 8) == 0) return ImageFormat::Png;
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (length >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                        (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
        return ImageFormat::Tiff;
    if (length >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return ImageFormat::WebP;
    return ImageFormat::Unknown;
}

// The output is emptied first and stays empty on every failure. Asking for PNG with JPEG data
// fails with "data is JPEG, not PNG" instead of decoding whatever is there. Under Auto,
// unrecognised data makes both formats Unknown, passes the mismatch test and ends at the last
// error.
bool decodeImage(const uint8_t* data, size_t length, ImageFormat format, ImagePixels& out,
                 std::string& error) {
    out = ImagePixels();
    ImageFormat found = detectImageFormat(data, length);
    if (format == ImageFormat::Auto) format = found;
    if (format == ImageFormat::Tiff || format == ImageFormat::WebP) {
        error = "unsupported image format";
        return false;
    }
    if (found != format) {
        error = found == ImageFormat::Unknown
                    ? std::string("unsupported image format")
                    : std::string("data is ") + formatName(found) + ", not " + formatName(format);
        return false;
    }
    if (format == ImageFormat::Png) return decodePng(data, length, out, error);
    if (format == ImageFormat::Jpeg) return decodeJpeg(data, length, out, error);
    error = "unsupported image format";
    return false;
}

// Takes width * 4 bytes per row, without padding, top row first. The size limit matches the
// decoder's, so what is written here can be loaded again.
bool encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension) {
        error = "bad image size";
        return false;
    }
    auto state = std::make_unique<PngWriteState>();
    state->out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state.get(), pngWriteError, pngWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = state->error.empty() ? "PNG encoder failed" : state->error;
        // Drops the part of the file already produced, so a caller cannot take it for a complete
        // PNG.
        out.clear();
        return false;
    }
    png_set_write_fn(png, state.get(), pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    state->rows.resize(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        state->rows[static_cast<size_t>(y)] = rgba + rowBytes * static_cast<size_t>(y);
    // The cast is needed because libpng's parameter is not const; the rows are only read.
    png_write_image(png, const_cast<png_bytepp>(state->rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The whole file is encoded in memory before the disk is touched, so an encoding failure leaves an
// existing file as it was.
bool savePngFile(const std::string& path, const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!encodePng(rgba, width, height, bytes, error)) {
        logLine(LogLevel::Error, "image: cannot encode \"" + path + "\": " + error);
        return false;
    }
    if (!FileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) {
        logLine(LogLevel::Error, "image: cannot write \"" + path + "\"");
        return false;
    }
    return true;
}

Image* Image::createWithImageData(const uint8_t* data, size_t length, ImageFormat format) {
    return createObjectWith<Image>(&Image::initWithImageData, data, length, format);
}

Image* Image::createWithImageFile(const std::string& path, ImageFormat format) {
    return createObjectWith<Image>(&Image::initWithImageFile, path, format);
}

Image* Image::createWithPixels(ImagePixels pixels) {
    return createObjectWith<Image>(&Image::initWithPixels, std::move(pixels));
}

// Decodes straight into pixels_, which is left empty on failure. The data has no name, so the
// failure is logged but not noted with FileUtils.
bool Image::initWithImageData(const uint8_t* data, size_t length, ImageFormat format) {
    std::string error;
    if (!decodeImage(data, length, format, pixels_, error)) {
        logLine(LogLevel::Error, "image: cannot decode: " + error);
        return false;
    }
    return true;
}

// Both failures are noted under the path as given, with a reason that tells a file that could not
// be read from one that could not be decoded.
bool Image::initWithImageFile(const std::string& path, ImageFormat format) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        logLine(LogLevel::Error, "image: cannot read \"" + path + "\"");
        FileUtils::getInstance().noteUnloadableFile(path, "cannot read the file");
        return false;
    }
    std::string error;
    if (!decodeImage(bytes.data(), bytes.size(), format, pixels_, error)) {
        logLine(LogLevel::Error, "image: cannot decode \"" + path + "\": " + error);
        FileUtils::getInstance().noteUnloadableFile(path, error);
        return false;
    }
    return true;
}

// The byte count must match exactly, because pixelAt and saveToFile index by it without further
// checks: 2 x 2 pixels of 3 bytes need 12. A negative size makes the product meaningless, but the
// range tests refuse it first. On refusal the current pixels_ stay.
bool Image::initWithPixels(ImagePixels pixels) {
    size_t expected = static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) *
                      static_cast<size_t>(pixels.bytesPerPixel());
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width > kMaxImageDimension ||
        pixels.height > kMaxImageDimension || pixels.bytes.size() != expected) {
        log(LogLevel::Error, "image: %d x %d pixels with %zu bytes refused", pixels.width, pixels.height,
            pixels.bytes.size());
        return false;
    }
    pixels_ = std::move(pixels);
    return true;
}

// Coordinates outside the image give transparent black. In an RGB image of width 10, pixel (2, 1)
// starts at byte (1 * 10 + 2) * 3 = 36, and its alpha is reported as 255.
void Image::pixelAt(int x, int y, uint8_t rgba[4]) const {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return;
    size_t bpp = static_cast<size_t>(pixels_.bytesPerPixel());
    const uint8_t* p =
        pixels_.bytes.data() +
        (static_cast<size_t>(y) * static_cast<size_t>(pixels_.width) + static_cast<size_t>(x)) * bpp;
    rgba[0] = p[0];
    rgba[1] = p[1];
    rgba[2] = p[2];
    rgba[3] = bpp == 4 ? p[3] : 255;
}

// encodePng accepts RGBA only, so RGB pixels are first widened into a temporary copy with opaque
// alpha. The second pixel, for instance, is read from bytes 3 to 5 and written to bytes 4 to 7.
bool Image::saveToFile(const std::string& path) const {
    if (pixels_.hasAlpha) return savePngFile(path, pixels_.bytes.data(), pixels_.width, pixels_.height);
    std::vector<uint8_t> rgba(static_cast<size_t>(pixels_.width) * static_cast<size_t>(pixels_.height) * 4);
    for (size_t i = 0, j = 0; j < rgba.size(); i += 3, j += 4) {
        rgba[j] = pixels_.bytes[i];
        rgba[j + 1] = pixels_.bytes[i + 1];
        rgba[j + 2] = pixels_.bytes[i + 2];
        rgba[j + 3] = 255;
    }
    return savePngFile(path, rgba.data(), pixels_.width, pixels_.height);
}

}  // namespace engine
