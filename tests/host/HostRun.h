#pragma once

#include <string>

namespace host_test {

// One run of the real host program: its exit status and everything it printed (stdout and stderr).
struct HostRun {
    int exitCode = -1;
    std::string out;
};

HostRun runHost(const std::string& arguments);

}  // namespace host_test
