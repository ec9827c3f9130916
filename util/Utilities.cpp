/*
 * Converts numbers, text and times into the forms the rest of the program uses, mostly as
 * independent functions without shared state. The number converters go through one formatting
 * template, and the calendar getters and stringFromTime through one local-time conversion. The two
 * clock readers use the engine clock, and getCurrentTime also keeps a starting second for the life
 * of the process.
 */
#include "util/Utilities.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Clock.h"
#include "util/Md5.h"

namespace {

template <typename T>
std::string formatNumber(const char* format, T value) {
    // Large enough for the longest "%f" result: the greatest double has 309 digits before the
    // point, plus a sign, the point and six decimals.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// localtime_r fills the caller's own struct, so calls do not share the static result that
// localtime would use.
std::tm localParts(time_t t) {
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

}  // namespace

std::string converIntToString(int value) {
    return formatNumber("%d", value);
}
std::string converFloatToString(float value) {
    return formatNumber("%f", static_cast<double>(value));
}
std::string converDoubleToString(double value) {
    return formatNumber("%lf", value);
}

// Compares against plain ASCII ranges, so the locale has no influence. Returning the same string
// lets passwordHash use the call as its result.
std::string& stringToUpper(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool isasciiString(const std::string& text) {
    for (unsigned char c : text) {
        if (c & 0x80) return false;
    }
    return true;
}

void string_replace(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern matches at every position, so without this return the loop below would not
    // end.
    if (from.empty()) return;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Stepping over the inserted text keeps it from being matched again: replacing "a" by "ab"
        // in "aa" gives "abab" and stops.
        position += to.size();
    }
}

std::vector<std::string> quillfen_split(const std::string& text, const std::string& separator) {
    if (separator.empty()) return {text};
    std::vector<std::string> pieces;
    // The appended separator lets the loop close the last piece like the others: "a,b" is searched
    // as "a,b," and gives "a" and "b".
    const std::string searched = text + separator;
    std::size_t start = 0;
    std::size_t found;
    while ((found = searched.find(separator, start)) != std::string::npos) {
        pieces.push_back(searched.substr(start, found - start));
        start = found + separator.size();
    }
    return pieces;
}

std::string urlencode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The bytes are read as unsigned so that c >> 4 stays within 0..15 for values above 127: byte
    // 0xE9 becomes "%E9", where a negative char would index outside kHex.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string stringFromMD5(const std::string& text) {
    return stringFromMD5(text.data(), text.size());
}

std::string stringFromMD5(const void* data, std::size_t length) {
    if (!data || length == 0) return "";
    return md5Hex(data, length);
}

// Works on a copy, so the caller's text keeps its case. It calls md5Hex directly because
// stringFromMD5 answers "" for empty text, while an empty password still needs a digest. The
// second upper-casing changes the digits a-f.
std::string passwordHash(const std::string& password) {
    std::string upper = password;
    stringToUpper(upper);
    std::string digest = md5Hex(upper.data(), upper.size());
    return stringToUpper(digest);
}

float getExpValue(float x) {
    return std::exp(x);
}

namespace orn {

uint32_t powOf2(uint32_t n) {
    if (n == 0) return 0;
    if (n == 1) return 2;
    // The 64-bit counter can reach 2^32, which ends the loop for n above 2^31; in 32 bits it would
    // wrap to 0 and loop forever. So 5 gives 8, 8 gives 8, and 0x80000001 reaches 2^32 and answers
    // 0.
    uint64_t power = 1;
    while (power < n) power <<= 1;
    return power > UINT32_MAX ? 0 : static_cast<uint32_t>(power);
}

}  // namespace orn

double secondNow() {
    const engine::WallTime now = engine::Clock::get().wallTime();
    return static_cast<double>(now.seconds) + static_cast<double>(now.microseconds) / 1000000.0;
}

float getCurrentTime() {
    // Only whole seconds are kept as the start, and they are subtracted as integers before the
    // conversion, since a float cannot hold a full wall time precisely. A first call at 100.7
    // gives 0.7, and one at 102.2 gives 2.2.
    static const int64_t firstSeconds = engine::Clock::get().wallTime().seconds;
    const engine::WallTime now = engine::Clock::get().wallTime();
    return static_cast<float>(now.seconds - firstSeconds) + static_cast<float>(now.microseconds) / 1000000.0f;
}

std::string stringFromTime(const char* format, time_t t) {
    if (!format) return "";
    const std::tm parts = localParts(t);
    char text[256];
    // strftime returns 0 when the result does not fit and then leaves the array's contents
    // unspecified, so the string is built from the length and comes out empty.
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

std::string stringFromTime(time_t t) {
    return stringFromTime("%Y-%m-%d", t);
}

std::string stringFromTimeR(long long t) {
    // 3725 gives 1, 2 and 5, so "01:02:05". Because the hours wrap before the test below, 86400
    // has 0 hours and prints as "00:00".
    const int hours = static_cast<int>(t / 3600 % 24);
    const int minutes = static_cast<int>(t / 60 % 60);
    const int seconds = static_cast<int>(t % 60);
    char text[64];
    if (hours == 0) {
        std::snprintf(text, sizeof text, "%02i:%02i", minutes, seconds);
    } else {
        std::snprintf(text, sizeof text, "%02i:%02i:%02i", hours, minutes, seconds);
    }
    return text;
}

int getYearForTime(time_t t) {
    return localParts(t).tm_year + 1900;
}
// tm_mon counts from 0, so January is 0; unlike the year, no offset is added here.
int getMonthForTime(time_t t) {
    return localParts(t).tm_mon;
}
int getDayForTime(time_t t) {
    return localParts(t).tm_mday;
}
int getHourForTime(time_t t) {
    return localParts(t).tm_hour;
}
int getMinForTime(time_t t) {
    return localParts(t).tm_min;
}
int getDayOfWeekForTime(time_t t) {
    return localParts(t).tm_wday;
}
