#pragma once

#include <string>

namespace host_test {

// One run of the real host program: its exit status and everything it printed (stdout and stderr).
struct HostRun {
    int exitCode = -1;
    std::string out;
};

// Runs in `workingDirectory` when one is given (the test's own directory, so relative paths resolve there).
HostRun runHost(const std::string& arguments, const std::string& workingDirectory = "");

}  // namespace host_test
