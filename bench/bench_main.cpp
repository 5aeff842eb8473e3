// Perft speed: legal generation with bulk counting at the last ply, as the
// "perft" command counts. Prints nodes, time and nodes per second for each run.
// Optional argument: a perft data file (FEN ;D1 n ;D2 n ...) whose every
// position is checked at every listed depth up to a node limit. "search" runs
// the search speed alone, "eval" the evaluation speed alone, "book [records]"
// the book speed alone, "judge [games] [seed] [engine]" the mate judge.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/see.h"
#include "board/zobrist.h"
#include "bench/book_speed.h"
#include "bench/eval_speed.h"
#include "bench/mate_judge.h"
#include "bench/search_speed.h"
#include "book/internal_book.h"
#include "eval/tables.h"
#include "eval/king_safety.h"
#include "frontend/console_tools.h"
#include "frontend/option_table.h"
#include "frontend/options.h"
#include "search/hash.h"
#include "board/history.h"
#include "search/search_init.h"

namespace {

struct Run {
    const char* fen;
    int depth;
    u64 expected;
};

const Run RUNS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324ULL},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 193690690ULL},
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

u64 perft_of(const char* fen, int depth) {
    parse_fen(fen);
    tool_position = root_position;
    perft_depth = depth;
    perft_divide = 0;
    return count_perft(depth);
}

// Checks every position and depth of a perft file whose count is at most limit.
int check_file(const char* path, u64 limit) {
    FILE* f = std::fopen(path, "r");
    if (!f) {
        std::printf("cannot open %s\n", path);
        return 1;
    }
    char line[1024];
    int failures = 0, checked = 0;
    u64 nodes = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\n') continue;
        char* semi = std::strchr(line, ';');
        if (!semi) continue;
        std::string fen(line, semi - line);
        for (char* p = semi; (p = std::strstr(p, ";D")) != nullptr; p += 2) {
            int d = std::atoi(p + 2);
            const char* space = std::strchr(p, ' ');
            if (!space) break;
            u64 want = std::strtoull(space + 1, nullptr, 10);
            if (want > limit) continue;
            u64 got = perft_of(fen.c_str(), d);
            nodes += got;
            checked++;
            if (got != want) {
                failures++;
                std::printf("FAIL %s depth %d: %" PRIu64 " expected %" PRIu64 "\n", fen.c_str(), d, got, want);
            }
        }
    }
    std::fclose(f);
    double s = seconds_since(t0);
    std::printf("%d counts checked, %d failed, %" PRIu64 " nodes in %.2f s\n", checked, failures, nodes, s);
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    allocate_main_thread_block();
    init_bitboards();
    init_king_zones();
    init_bishop_blockers();
    init_magics();
    init_hash_tables();
    // The engine's defaults as in a folder without files: nothing where the
    // bench runs (an ini file, a personality, a book, tables, the learning
    // file) may change what it measures, nor print a notice.
    register_options_unlisted();
    set_option_defaults(GROUP_PERSONALITY);
    set_option_defaults(GROUP_UCI);
    set_hash_size();
    build_internal_book();
    init_eval();
    init_see_table();
    init_history_table();

    if (argc > 1 && std::strcmp(argv[1], "search") == 0) {
        bench_search_speed();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "eval") == 0) {
        bench_eval_speed();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "book") == 0) {
        bench_book_speed(argc > 2 ? std::strtoll(argv[2], nullptr, 10) : 8000000);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "judge") == 0) return run_mate_judge(argv[0], argc - 2, argv + 2);
    if (argc > 1) return check_file(argv[1], argc > 2 ? std::strtoull(argv[2], nullptr, 10) : ~0ULL);

    int status = 0;
    for (const Run& r : RUNS) {
        auto t0 = std::chrono::steady_clock::now();
        u64 n = perft_of(r.fen, r.depth);
        double s = seconds_since(t0);
        std::printf("perft %d  %-70s  %11" PRIu64 " nodes  %7.3f s  %6.1f Mnps%s\n", r.depth, r.fen, n, s,
                    s > 0 ? n / s / 1e6 : 0.0, n == r.expected ? "" : "  WRONG COUNT");
        if (n != r.expected) status = 1;
    }
    bench_eval_speed();
    bench_search_speed();
    return status;
}
