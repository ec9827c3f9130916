/*
 * Formats printf-style text into a string, using a 256-byte stack buffer first and the heap only
 * for longer results. A formatting error gives an empty string.
 */
#include "engine/base/Format.h"

#include <cstdio>
#include <vector>

namespace engine {

std::string formatV(const char* format, va_list args) {
    char small[256];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int size = std::vsnprintf(small, sizeof(small), format, args);
    std::string out;
    // The returned size leaves out the terminator: 255 characters still fit, 256 need the second
    // pass.
    if (size >= 0 && static_cast<std::size_t>(size) < sizeof(small)) {
        out.assign(small, static_cast<std::size_t>(size));
    } else if (size > 0) {
        std::vector<char> big(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(big.data(), big.size(), format, again);
        out.assign(big.data(), static_cast<std::size_t>(size));
    }
    va_end(again);
    return out;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = formatV(format, args);
    va_end(args);
    return out;
}

}  // namespace engine
