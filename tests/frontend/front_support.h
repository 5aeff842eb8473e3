// Helpers for the front-end tests: a fresh option table and reader, input fed
// through a pipe or a file, and a scratch working directory.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/command_reader.h"
#include "platform/debug_log.h"
#include "frontend/option_table.h"
#include "frontend/options.h"
#include "platform/output.h"
#include "core/search_state.h"
#include "tests/test_support.h"

// Options at their defaults, console mode, idle, empty buffers, log never started.
inline void reset_front_end() {
    init_tables_once();
    debug_idle = 1;  // so that applying "Debug" off writes no log
    capture_stdout([] {
        register_options();
        apply_option_defaults(GROUP_PERSONALITY);
        apply_option_defaults(GROUP_HIDDEN);
        apply_option_defaults(GROUP_UCI);
    });
    protocol_mode = PROTOCOL_CONSOLE;
    search_state = SEARCH_IDLE;
    debug_idle = 1;
    debug_start_time = 0;
    last_flush_time = 0;
    clear_output_buffers();
    reset_input();
    input_is_pipe = 1;
    stdin_handle = 0;
}

// Every test starts and ends with the front end as reset_front_end leaves it.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override { reset_front_end(); }
    void TearDown() override { reset_front_end(); }
};

// The reader's input comes from a pipe whose write end the test holds.
struct InputPipe {
    int fds[2] = {-1, -1};
    InputPipe() {
        if (pipe(fds) == 0) {
            stdin_handle = fds[0];
            input_is_pipe = 1;
            reset_input();
        }
    }
    ~InputPipe() {
        close_writer();
        if (fds[0] >= 0) close(fds[0]);
        stdin_handle = 0;
        reset_input();
    }
    void send(const std::string& text) const {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    void close_writer() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
};

// The reader's input comes from a temporary file holding text (any length).
struct InputFile {
    int fd = -1;
    explicit InputFile(const std::string& text) {
        char path[] = "/tmp/tarn_input_XXXXXX";
        fd = mkstemp(path);
        if (fd < 0) return;
        unlink(path);
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        lseek(fd, 0, SEEK_SET);
        stdin_handle = fd;
        input_is_pipe = 1;
        reset_input();
    }
    ~InputFile() {
        if (fd >= 0) close(fd);
        stdin_handle = 0;
        reset_input();
    }
};

// Works in a fresh empty directory, removed afterwards.
struct ScratchDir {
    std::filesystem::path previous;
    std::filesystem::path path;
    ScratchDir() {
        previous = std::filesystem::current_path();
        char tmpl[] = "/tmp/tarn_dir_XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
        std::filesystem::current_path(path);
    }
    ~ScratchDir() {
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

inline std::string read_file(const std::filesystem::path& p) {
    std::string out;
    if (FILE* f = std::fopen(p.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// Creates or replaces the file at p with exactly bytes.
inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    if (FILE* f = std::fopen(p.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The head of a learn.lrn holding two records a search could have stored:
// keys 0x0807060504030201 and 0x100F0E0D0C0B0A09, the given depths in plies
// and scores, ages 0; each field little-endian.
inline std::string two_learn_records(int plies0, int score0, int plies1, int score1) {
    std::string head(48, '\0');
    const int depth[2] = {plies0 * 256, plies1 * 256}, score[2] = {score0, score1};
    for (int r = 0; r < 2; r++) {
        for (int i = 0; i < 8; i++) head[24 * r + i] = static_cast<char>(8 * r + i + 1);
        for (int b = 0; b < 4; b++) {
            head[24 * r + 8 + b] = static_cast<char>(static_cast<unsigned>(depth[r]) >> (8 * b));
            head[24 * r + 12 + b] = static_cast<char>(static_cast<unsigned>(score[r]) >> (8 * b));
        }
    }
    return head;
}

// The lines of text without their line feeds; a last unterminated line counts.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// One or more lines in each output buffer, as a search leaves them between flushes.
inline void fill_output_buffers() {
    output_buffer = "info depth 1 score cp 20\ninfo depth 2 score cp 10\n";
    currline_buffer = "info currline e2e4 e7e5\n";
    currmove_buffer = "info depth 2 currmove d2d4 currmovenumber 2 nodes 40\n";
    hashfull_buffer = "info hashfull 3\n";
}

inline bool output_buffers_empty() {
    return output_buffer.empty() && currline_buffer.empty() && currmove_buffer.empty() && hashfull_buffer.empty();
}

// What `calls` calls of process_input print.
inline std::string run_reader(int calls = 1) {
    return capture_stdout([calls] {
        for (int i = 0; i < calls; i++) process_input();
    });
}

inline std::string unknown_option(const std::string& line) {
    return "info string ERROR: Unknown Option: " + line + "\n";
}

// True when text fits pattern character by character: '#' a digit, '_' a blank
// or digit, 'A' an upper-case and 'a' a lower-case letter, anything else itself.
inline bool fits_pattern(const std::string& text, const char* pattern) {
    std::size_t i = 0;
    for (; pattern[i]; i++) {
        if (i >= text.size()) return false;
        char c = text[i], p = pattern[i];
        bool ok = p == '#'   ? (c >= '0' && c <= '9')
                  : p == '_' ? (c == ' ' || (c >= '0' && c <= '9'))
                  : p == 'A' ? (c >= 'A' && c <= 'Z')
                  : p == 'a' ? (c >= 'a' && c <= 'z')
                             : c == p;
        if (!ok) return false;
    }
    return i == text.size();
}

// A right-aligned number at least seven wide: blanks, then digits.
inline bool is_time_stamp(const std::string& field) {
    if (field.size() < 7) return false;
    std::size_t i = field.find_first_not_of(' ');
    return i != std::string::npos && field.find_first_not_of("0123456789", i) == std::string::npos;
}

// The text of a debug-log record "<time stamp>: text", or "" when line is none.
inline std::string record_text(const std::string& line) {
    std::size_t colon = line.find(": ");
    if (colon == std::string::npos || !is_time_stamp(line.substr(0, colon))) return "";
    return line.substr(colon + 2);
}
