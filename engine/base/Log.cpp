/*
 * Formats log lines, counts them per level and hands each to the installed sink or, without one,
 * to stderr. Both log functions end in logLine, so a finished line and a formatted one take the
 * same path.
 */
#include "engine/base/Log.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/base/Format.h"

namespace engine {

namespace {
std::mutex g_sinkMutex;
LogSink g_sink;
std::array<std::atomic<long>, kLogLevelCount> g_counts{};
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void logLine(LogLevel level, const std::string& line) {
    // The level is the array index, so LogLevel values must run from 0 to kLogLevelCount - 1. The
    // counters are atomic and need no lock.
    ++g_counts[static_cast<int>(level)];
    // Held during the sink call, so lines do not overlap and the sink cannot be replaced while it
    // runs. A sink must not log or set a sink itself, as this mutex is not recursive.
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) {
        g_sink(level, line);
    } else {
        std::fprintf(stderr, "[%s] %s\n", logLevelName(level), line.c_str());
    }
}

void log(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatV(format, args);
    va_end(args);
    logLine(level, line);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatV(format, args);
    va_end(args);
    logLine(LogLevel::Info, line);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void resetLogSink() {
    setLogSink(nullptr);
}

long logLineCount(LogLevel level) {
    return g_counts[static_cast<int>(level)].load();
}

void resetLogCounts() {
    // Counters are cleared one by one without the mutex, so lines logged meanwhile may survive in
    // some levels.
    for (auto& count : g_counts) count = 0;
}

}  // namespace engine
