// Runs the real engine binary as a child process with a scripted session.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/frontend/engine_session.h"

struct EngineRun {
    std::string out;
    int status = -1;  // as from waitpid; -1 when it had to be killed
};

// Starts the engine in dir with input on stdin; stdout_fd < 0 captures the
// output; stderr goes to stderr_fd unless that is < 0.
inline EngineRun run_engine(const std::filesystem::path& dir, const std::string& input, int stdout_fd = -1,
                            bool keep_input_open = false, int stderr_fd = -1) {
    EngineRun run;
    int in[2], out[2] = {-1, -1};
    if (pipe(in) != 0) return run;
    if (stdout_fd < 0 && pipe(out) != 0) return run;
    pid_t pid = spawn_engine(dir, in[0], stdout_fd >= 0 ? stdout_fd : out[1], {in[0], in[1], out[0], out[1]},
                             stderr_fd);
    close(in[0]);
    if (out[1] >= 0) close(out[1]);
    std::thread feeder([&] {
        (void)!write(in[1], input.data(), input.size());
        if (!keep_input_open) close(in[1]);
    });
    if (out[0] >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
    }
    feeder.join();
    run.status = reap_engine(pid, 20);
    if (keep_input_open) close(in[1]);
    return run;
}

inline bool exited_with(const EngineRun& run, int code) {
    return run.status != -1 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}
