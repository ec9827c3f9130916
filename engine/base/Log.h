#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };
constexpr int kLogLevelCount = 4;

const char* logLevelName(LogLevel level);

// Formats must be literals the compiler can check: no text from outside is ever a format.
void log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes a finished line as it is (no formatting).
void logLine(LogLevel level, const std::string& line);

// Where lines go: stderr by default; tests capture them. Thread-safe.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink);  // empty sink restores stderr
void resetLogSink();

// Lines written since the last reset, per level (the host prints them in its summary).
long logLineCount(LogLevel level);
void resetLogCounts();

}  // namespace engine
