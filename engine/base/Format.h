#pragma once

#include <cstdarg>
#include <string>

namespace engine {

// printf into a std::string. Formats are literals the compiler checks; text from outside is never one.
std::string formatV(const char* format, va_list args);
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
