/*
 * Builds text from printf patterns; rowText uses the built text both as the lookup key and as the
 * fallback.
 */
#include "data/TextFormat.h"

#include <cstdarg>

#include "engine/base/Format.h"
#include "util/I18nManager.h"

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = engine::formatV(format, args);
    va_end(args);
    return out;
}

std::string rowText(const char* pattern, int id) {
    const std::string key = formatText(pattern, id);
    return getLocalizedString(key, key);
}
