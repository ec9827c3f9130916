/*
 * Diverts the engine's log lines into a list for as long as the object lives, and answers queries
 * on that list. One mutex guards it, so lines may arrive from other threads while a test reads.
 */
#include "tests/support/LogCapture.h"

namespace testing_support {

LogCapture::LogCapture() {
    // The sink holds a pointer to this object, which is why the destructor must take it out again.
    engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() { engine::resetLogSink(); }

std::vector<std::string> LogCapture::lines() const {
    // A copy is returned, so the caller can go through it while logging continues.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : lines_) out.push_back(entry.second);
    return out;
}

std::vector<std::string> LogCapture::lines(engine::LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : lines_)
        if (entry.first == level) out.push_back(entry.second);
    return out;
}

bool LogCapture::contains(const std::string& exactLine) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : lines_)
        if (entry.second == exactLine) return true;
    return false;
}

bool LogCapture::mentions(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty fragment is found in any line, so it only tells whether something was logged.
    for (const auto& entry : lines_)
        if (entry.second.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace testing_support
