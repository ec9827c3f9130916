/*
 * Compresses packed RGB or RGBA pixels into a JPEG held in memory. encodeJpeg sets up the error
 * handler and the row buffer, and compress drives libjpeg row by row. An error in libjpeg jumps
 * back into compress, which returns false, so success and failure reach the same cleanup.
 */
#include "util/JpegWriter.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"

namespace {

// libjpeg reports errors by calling error_exit, which must not return: jump back instead of exiting.
struct ErrorManager {
    // Must stay the first member: onError turns libjpeg's pointer to it back into an ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    engine::log(engine::LogLevel::Error, "jpeg: %s", message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Everything that libjpeg changes lives outside the function that calls setjmp, so none of it is
// left indeterminate by the jump.
struct Job {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row;
};

bool compress(Job& job, const unsigned char* pixels, int width, int height, int channels, int quality) {
    // Has to come before the libjpeg calls below, as an error in one of them jumps here.
    if (setjmp(job.errors.jump)) return false;
    jpeg_create_compress(&job.info);
    jpeg_mem_dest(&job.info, &job.buffer, &job.size);
    job.info.image_width = static_cast<JDIMENSION>(width);
    job.info.image_height = static_cast<JDIMENSION>(height);
    job.info.input_components = 3;
    job.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&job.info);
    jpeg_set_quality(&job.info, quality, TRUE);
    jpeg_start_compress(&job.info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (job.info.next_scanline < job.info.image_height) {
        const unsigned char* source = pixels + static_cast<std::size_t>(job.info.next_scanline) *
                                                   static_cast<std::size_t>(width) * channels;
        // Copies three of each pixel's channels; alpha is dropped, not blended.
        for (int x = 0; x < width; ++x) {
            job.row[3 * x] = source[channels * x];
            job.row[3 * x + 1] = source[channels * x + 1];
            job.row[3 * x + 2] = source[channels * x + 2];
        }
        JSAMPROW rows[1] = {job.row.data()};
        jpeg_write_scanlines(&job.info, rows, 1);
    }
    jpeg_finish_compress(&job.info);
    return true;
}

}  // namespace

bool encodeJpeg(const unsigned char* pixels, int width, int height, bool hasAlpha, int quality,
                std::vector<unsigned char>* out) {
    if (!pixels || !out || width <= 0 || height <= 0 || width > 65500 || height > 65500) return false;
    Job job;
    // Set before jpeg_create_compress, which already reports its errors through it.
    job.info.err = jpeg_std_error(&job.errors.base);
    job.errors.base.error_exit = onError;
    job.row.resize(static_cast<std::size_t>(width) * 3);
    const bool done = compress(job, pixels, width, height, hasAlpha ? 4 : 3, quality);
    // Buffer and size are final only after jpeg_finish_compress, so a failure leaves out
    // untouched.
    if (done) out->assign(job.buffer, job.buffer + job.size);
    jpeg_destroy_compress(&job.info);
    // jpeg_mem_dest allocates this block with malloc, and destroying the compressor does not free
    // it.
    std::free(job.buffer);
    return done;
}
