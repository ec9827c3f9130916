#include "data/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "util/I18nManager.h"

std::string formatText(const char* format, ...) {
    char small[128];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(small, sizeof(small), format, args);
    va_end(args);
    std::string out;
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

std::string rowText(const char* pattern, int id) {
    const std::string key = formatText(pattern, id);
    return getLocalizedString(key, key);
}
