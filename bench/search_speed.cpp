/*
 * Measures search speed in two phases. The first times quiescence alone: it builds a thread
 * block's first two search frames by hand and calls search(0) 2000 times on each position, summing
 * nodes and time. The second runs a fixed-depth search of each position through start_search with
 * standard output sent to /dev/null. Before these searches the tables are paged in once. Before
 * each search the tables are reset, so one position's node count does not depend on the positions
 * searched before it.
 */
#include "bench/search_speed.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "platform/output.h"
#include "search/hash.h"
#include "board/history.h"
#include "search/root_driver.h"
#include "search/root_state.h"
#include "search/search.h"
#include "search/search_init.h"
#include "core/search_state.h"
#include "search/thread_block.h"
#include "search/time_control.h"
#include "search/transposition_table.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"

namespace {

// depth is the fixed depth limit that the second phase stores in limit_depth.
struct SearchRun {
    const char* fen;
    int depth;
};

// Middlegames and endgames of several kinds.
const SearchRun SEARCH_RUNS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 11},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 9},
    {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8", 12},
    {"r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 12", 12},
    {"2r2rk1/pp3ppp/2n1b3/3p4/3P4/2NB1N2/PP3PPP/2R2RK1 w - - 0 18", 10},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 14},
    {"8/5pk1/6p1/3R4/7P/6P1/r4P1K/8 w - - 0 40", 13},
    {"6k1/5pp1/4p2p/3bP3/1p1P4/1P3N1P/5PP1/6K1 w - - 0 35", 15},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 18},
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The search's own lines go nowhere while it is timed.
void quiet_search() {
    // Flushes before the redirect, so earlier buffered output reaches the real standard output and
    // not /dev/null.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) dup2(null_fd, 1);
    start_search();
    // Flushes the search's buffered lines while descriptor 1 still points at /dev/null, before the
    // saved descriptor is restored.
    std::fflush(stdout);
    if (saved >= 0) dup2(saved, 1);
    if (null_fd >= 0) close(null_fd);
    if (saved >= 0) close(saved);
}

// The kernel hands out the tables as pages it zeroes on first touch; that
// one-off cost belongs to the process, not to the search being timed.
void page_in_tables() {
    hash_dirty = 1;
    pawn_hash_dirty = 1;
    pv_store_dirty = 1;
    clear_hash();
}

// Runs before every timed search. It clears the hash, the killers at ply 0 and the history, so
// each run starts from the same table state.
void fresh_tables() {
    clear_hash();
    clear_killers(0);
    init_history_table();
}

}  // namespace

void bench_search_speed() {
    // Both globals are set once before either phase searches.
    protocol_mode = PROTOCOL_UCI;
    engine_side = NO_ENGINE_SIDE;

    // Quiescence alone: every position's root searched with a full window.
    u64 q_nodes = 0;
    double q_seconds = 0;
    for (int round = 0; round < 2000; round++) {
        for (const SearchRun& r : SEARCH_RUNS) {
            parse_fen(r.fen);
            ThreadBlock& block = thread_block(0);
            std::memcpy(&block.pos, &root_position, sizeof(Position));
            // Frame 1 is the one search(0) starts from: quiescence entry at ply 1 with the window
            // -32000 to 32000. Frame 0 below it is in the exit state, and its move list begins 64
            // entries into the move arena.
            block.frames[0] = SearchFrame{};
            block.frames[0].state = FRAME_EXIT;
            block.frames[0].moves = block.move_arena + 64;
            block.frames[1] = SearchFrame{};
            block.frames[1].state = FRAME_QS_ENTER;
            block.frames[1].alpha = -32000;
            block.frames[1].beta = 32000;
            block.ply = 1;
            search_state = SEARCH_THINKING;
            go_flags = GO_INFINITE;
            // Counters are zeroed per call, and node_count is added to q_nodes after each call.
            node_count = qnode_count = 0;
            auto t0 = std::chrono::steady_clock::now();
            search(0);
            q_seconds += seconds_since(t0);
            q_nodes += node_count;
        }
    }
    // Mnps is nodes divided by seconds and by 1e6. For example, 50,000,000 nodes in 2 s prints
    // 25.00.
    std::printf("quiescence  %11" PRIu64 " nodes  %7.3f s  %6.2f Mnps\n", q_nodes, q_seconds,
                q_seconds > 0 ? q_nodes / q_seconds / 1e6 : 0.0);

    // Runs once before the timed loop, so the cost of first touching the table pages falls outside
    // every measured search.
    page_in_tables();
    u64 total = 0;
    double seconds = 0;
    for (const SearchRun& r : SEARCH_RUNS) {
        parse_fen(r.fen);
        fresh_tables();
        go_flags = GO_DEPTH;
        limit_depth = r.depth;
        search_state = SEARCH_THINKING;
        auto t0 = std::chrono::steady_clock::now();
        quiet_search();
        const double s = seconds_since(t0);
        seconds += s;
        // Because the tables are reset before each run, the summed node count depends only on the
        // positions and depths. That is why the total is printed as the signature.
        total += node_count;
        std::printf("search d%-2d %-72s %10" PRIu64 " nodes %7.3f s %6.2f Mnps\n", r.depth, r.fen, node_count,
                     s, s > 0 ? node_count / s / 1e6 : 0.0);
    }
    std::printf("search total %" PRIu64 " nodes (signature)  %.3f s  %.2f Mnps\n", total, seconds,
                 seconds > 0 ? total / seconds / 1e6 : 0.0);
}
