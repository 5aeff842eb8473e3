// Helpers shared by the unit tests: one-time table set-up, stdout capture and
// boards placed piece by piece.
#pragma once

#include <time.h>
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

// The processor time on clock (a thread's or the process's), in milliseconds.
inline double cpu_ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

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

// A board placed square by square, for material the FEN reader refuses as no
// game reaches it. rows: 64 characters, rank 8 first and each rank from the
// a-file, a FEN piece letter or '.' for an empty square. Only the pieces and
// the side to move are set: no castling right, no en-passant square, the key
// as add_piece builds it, an empty key history.
inline Position placed_position(const char* rows, int side) {
    Position p{};
    clear_position(p);
    static const char letters[] = "KQRBNPkqrbnp";
    for (int i = 0; i < 64 && rows[i]; i++) {
        for (int l = 0; l < 12; l++)
            if (rows[i] == letters[l]) add_piece(p, l / 6, l % 6, (7 - i / 8) * 8 + 7 - i % 8);
    }
    p.side = side;
    return p;
}
