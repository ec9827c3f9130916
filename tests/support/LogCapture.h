#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace testing_support {

// Collects the engine's log lines for as long as it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> lines() const;
    std::vector<std::string> lines(engine::LogLevel level) const;
    bool contains(const std::string& exactLine) const;
    // True when some line has `fragment` in it.
    bool mentions(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace testing_support
