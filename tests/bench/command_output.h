// Running a shell command for the benchmark's tests: what it prints and its
// exit status.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// The standard output of command (with its standard error only if the command
// sends it there); status is the exit status, -1 when it did not exit.
inline std::string command_output(const std::string& command, int& status) {
    std::string out;
    status = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int raw = pclose(p);
        if (raw != -1 && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    }
    return out;
}
