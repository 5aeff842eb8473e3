// Helpers shared by the unit tests: one-time table set-up and stdout capture.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/king_safety.h"
#include "eval/tables.h"

inline void init_tables_once() {
    static bool done = false;
    if (done) return;
    done = true;
    init_key_bytes();
    init_bitboards();
    init_king_zones();
    init_bishop_blockers();
    init_magics();
}

// Runs fn with standard output sent to a temporary file and returns what it printed.
inline std::string capture_stdout(const std::function<void()>& fn) {
    std::fflush(stdout);
    char path[] = "/tmp/tarn_capture_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    int saved = dup(1);
    dup2(fd, 1);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    close(fd);
    unlink(path);
    return out;
}

// Square from text such as "e4".
inline int sq(const char* name) { return 8 * (name[1] - '1') + ('h' - name[0]); }
