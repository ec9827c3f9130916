#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Small text, number and time helpers used across the game.

std::string converIntToString(int value);        // "%d"
std::string converFloatToString(float value);    // "%f"
std::string converDoubleToString(double value);  // "%lf"

// Upper-cases ASCII letters in place; other bytes stay.
std::string& stringToUpper(std::string& text);
// True when no byte has its high bit set.
bool isasciiString(const std::string& text);
// Replaces every occurrence of `from`, left to right, in place; the search resumes after each
// replacement. An empty `from` changes nothing.
void string_replace(std::string& text, const std::string& from, const std::string& to);
// The pieces between separators, empty ones included; there is always a last piece, so "" gives one
// empty piece. An empty separator gives the whole text.
std::vector<std::string> quillfen_split(const std::string& text, const std::string& separator);
// Letters, digits, '-', '.' and '_' stay; space becomes '+'; every other byte "%XX".
std::string urlencode(const std::string& text);

// 32 lower-case hexadecimal digits; "" for no bytes.
std::string stringFromMD5(const std::string& text);
std::string stringFromMD5(const void* data, std::size_t length);
// The password digest the game server keeps and compares: the MD5 of the ASCII-upper-cased text, as
// 32 upper-case hexadecimal digits (the empty text too). Case-insensitive and unsalted because the
// server requires it; never log or store the result.
std::string passwordHash(const std::string& password);

// e^x in single precision.
float getExpValue(float x);

namespace orn {
// 0 for 0, 2 for 1, else the smallest power of two not below n; 0 when that does not fit 32 bits.
uint32_t powOf2(uint32_t n);
}  // namespace orn

// The engine clock's wall time in seconds, with the microseconds as the fraction.
double secondNow();
// Seconds since the first call in the process (the first call answers below 1).
float getCurrentTime();

// Local time through strftime, at most 255 characters.
std::string stringFromTime(const char* format, time_t t);
// "%Y-%m-%d".
std::string stringFromTime(time_t t);
// A duration as "mm:ss", or "hh:mm:ss" when it has hours; the hours wrap at a day.
std::string stringFromTimeR(long long t);

// Calendar parts of a time, in local time.
int getYearForTime(time_t t);       // four digits
int getMonthForTime(time_t t);      // 0..11
int getDayForTime(time_t t);        // 1..31
int getHourForTime(time_t t);       // 0..23
int getMinForTime(time_t t);        // 0..59
int getDayOfWeekForTime(time_t t);  // 0 Sunday .. 6
