// Drives the real engine binary through pipes: started in a directory, fed
// lines, its output read line by line with time limits.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Starts the engine in dir reading stdin_fd and writing stdout_fd (and
// stderr_fd, unless it is < 0); the child closes every other end it was given.
inline pid_t spawn_engine(const std::filesystem::path& dir, int stdin_fd, int stdout_fd,
                          std::initializer_list<int> close_in_child, int stderr_fd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        dup2(stdin_fd, 0);
        dup2(stdout_fd, 1);
        if (stderr_fd >= 0) dup2(stderr_fd, 2);
        for (int fd : close_in_child)
            if (fd > 2) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(TARN_BINARY, TARN_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits up to seconds for pid; kills it past that. The status, or -1 when killed.
inline int reap_engine(pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

struct EngineSession {
    pid_t pid = -1;
    int to_engine = -1;
    int from_engine = -1;
    std::string partial;
    std::vector<std::string> lines;  // every line read so far
    std::size_t next = 0;            // first line not yet looked at by wait_for

    explicit EngineSession(const std::filesystem::path& dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid = spawn_engine(dir, in[0], out[1], {in[0], in[1], out[0], out[1]});
        close(in[0]);
        close(out[1]);
        to_engine = in[1];
        from_engine = out[0];
    }
    ~EngineSession() {
        if (to_engine >= 0) close(to_engine);
        if (pid > 0) reap_engine(pid, 5);
        if (from_engine >= 0) close(from_engine);
    }
    void send(const std::string& text) const { (void)!write(to_engine, text.data(), text.size()); }

    // Reads what comes within ms; false when the engine closed its output.
    bool read_some(int ms) {
        pollfd p{from_engine, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buf[4096];
        ssize_t n = read(from_engine, buf, sizeof buf);
        if (n <= 0) return false;
        partial.append(buf, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            lines.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
        return true;
    }

    // The next line beginning with prefix, read within ms; "" when none came.
    // Lines before it are passed over (they stay in lines).
    std::string wait_for(const std::string& prefix, int ms) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (; next < lines.size(); next++)
                if (lines[next].rfind(prefix, 0) == 0) return lines[next++];
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return "";
        }
    }

    // Closes the input, reads to the end of the output and gives the exit
    // status (-1 when the engine had to be killed).
    int finish(int seconds = 20) {
        close(to_engine);
        to_engine = -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline && read_some(50)) {
        }
        int status = reap_engine(pid, 1);
        pid = -1;
        return status;
    }
};

inline long ms_since(std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}
