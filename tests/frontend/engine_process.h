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

struct EngineRun {
    std::string out;
    int status = -1;  // as from waitpid; -1 when it had to be killed
};

// Starts the engine in dir with input on stdin; stdout_fd < 0 captures the output.
inline EngineRun run_engine(const std::filesystem::path& dir, const std::string& input, int stdout_fd = -1,
               bool keep_input_open = false) {
    EngineRun run;
    int in[2], out[2] = {-1, -1};
    if (pipe(in) != 0) return run;
    if (stdout_fd < 0 && pipe(out) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(stdout_fd >= 0 ? stdout_fd : out[1], 1);
        close(in[0]);
        close(in[1]);
        if (out[0] >= 0) close(out[0]);
        if (out[1] >= 0) close(out[1]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(TARN_BINARY, TARN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (keep_input_open) close(in[1]);
    run.status = status;
    return run;
}

inline bool exited_with(const EngineRun& run, int code) {
    return run.status != -1 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}
