#pragma once

#include <cstdio>
#include <string>

// Runs a generator of the package with its output and errors captured.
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
    run.status = pclose(pipe);
    return run;
}
