/*
 * Builds String objects from text, a printf-style format or raw bytes, and reads numbers back out
 * of them. The formatted and raw-byte factories both end in create. The numeric getters go through
 * the parseLeading functions, which share one "C" locale handle, so a locale with a decimal comma
 * cannot change how "1.5" reads.
 */
#include "engine/base/Value.h"

#include <locale.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/Format.h"

namespace engine {

namespace {
locale_t cLocale() {
    // Made on first use and kept for the life of the process.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
}  // namespace

int parseLeadingInt(const char* text) {
    if (!text) return 0;
    errno = 0;
    long long value = strtoll_l(text, nullptr, 10, cLocale());
    // strtoll_l clamps to the long long range by itself, so "99999999999" and a number too long
    // for 64 bits both end at INT_MAX.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float parseLeadingFloat(const char* text) {
    return text ? strtof_l(text, nullptr, cLocale()) : 0.0f;
}

double parseLeadingDouble(const char* text) {
    return text ? strtod_l(text, nullptr, cLocale()) : 0.0;
}

String* String::create(const std::string& text) {
    return createObject<String>(text);
}

String* String::createWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatV(format, args);
    va_end(args);
    return create(text);
}

String* String::createWithData(const unsigned char* data, std::size_t length) {
    // Null data gives empty text whatever the length. Zero bytes are stored, but the numeric
    // getters read through c_str() and stop at the first one.
    return create(std::string(reinterpret_cast<const char*>(data), data ? length : 0));
}

int String::intValue() const {
    return parseLeadingInt(text_.c_str());
}

unsigned int String::uintValue() const {
    return static_cast<unsigned int>(intValue());
}

float String::floatValue() const {
    return parseLeadingFloat(text_.c_str());
}

double String::doubleValue() const {
    return parseLeadingDouble(text_.c_str());
}

bool String::boolValue() const {
    return !(text_.empty() || text_ == "0" || text_ == "false");
}

}  // namespace engine
