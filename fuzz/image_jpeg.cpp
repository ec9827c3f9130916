// JPEG images as the texture cache loads them from the package or the resource server.
#include <cstddef>
#include <cstdint>

#include "engine/platform/Image.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::prepareEngine();
    fuzzing::InputScope scope;
    engine::Image::createWithImageData(data, size, engine::ImageFormat::Jpeg);
    return 0;
}
