/*
 * Builds a shell command for the host program, reads its joined stdout and stderr to the end, and
 * only then asks pclose for the status.
 */
#include "tests/host/HostRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace host_test {

HostRun runHost(const std::string& arguments, const std::string& workingDirectory) {
    HostRun run;
    std::string command = std::string(RILO_HOST_PROGRAM) + " " + arguments + " 2>&1";
    if (!workingDirectory.empty()) command = "cd '" + workingDirectory + "' && " + command;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    int status = pclose(pipe);
    // A shell that did not exit normally counts as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace host_test
