#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tools_test {

// A generator run as a program: its exit status (-1 when it did not exit) and what it printed on
// either stream.
struct ToolRun {
    int status;
    std::string output;
};

inline ToolRun runTool(const std::string& program, const std::string& arguments) {
    const std::string command = program + " " + arguments + " 2>&1";
    ToolRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace tools_test
