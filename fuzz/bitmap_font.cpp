// Bitmap-font ".fnt" files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/BMFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The length is passed explicitly, so zero bytes in the input reach the parser instead of
    // ending the text early.
    auto font = engine::BMFontConfiguration::parse(std::string(reinterpret_cast<const char*>(data), size),
                                                   "fonts/fuzz.fnt");
    if (font) font->kerningFor(U'A', U'V');
    return 0;
}
