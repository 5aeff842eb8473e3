// Console tools that search: "bench" times one fixed-depth search of the game
// position, "profile" searches three fixed positions and ends the program.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "frontend/commands.h"
#include "frontend/go_command.h"
#include "frontend/new_game.h"
#include "platform/clock.h"
#include "platform/process_end.h"
#include "search/result_lines.h"
#include "search/root_driver.h"
#include "search/thread_block.h"
#include "search/time_control.h"

namespace {

// The depth after the command's word; 0 without one.
i32 tool_depth(const char* line, std::size_t word_length) {
    i64 n = 0;
    if (std::strlen(line) >= word_length) read_number(line + word_length, n);
    return clamp_number(n, 0, MAX_PLY);
}

// One search of root_position to depth plies, for no side.
void search_to_depth(i32 depth) {
    engine_side = NO_ENGINE_SIDE;
    search_start = gettime();
    search_state = SEARCH_THINKING;
    limit_depth = depth;
    go_flags = GO_DEPTH;
    go_waits_for_stop = 0;
    root_restrict_count = -1;
    start_search();
}

struct ProfilePosition {
    const char* fen;
    i32 depth_offset;  // from the command's depth
};

const ProfilePosition PROFILE_POSITIONS[3] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", -1},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 1},
};

}  // namespace

void run_bench(const char* line) {
    hold_clock_choice();
    const u64 t0 = gettime();
    const i32 n = tool_depth(line, 5);
    clear_game_tables();
    search_to_depth(n);
    const u64 ms = gettime() - t0;
    std::printf("Nodes:\t%" PRIu64 "\nTime:\t%" PRIu64 " ms\nNPS:\t%u\n", node_count, ms,
                static_cast<unsigned>(compute_nps(node_count, ms)));
    std::fflush(stdout);
    release_clock_choice();
}

void run_profile(const char* line) {
    hold_clock_choice();
    const i32 n = tool_depth(line, 7);
    for (const ProfilePosition& p : PROFILE_POSITIONS) {
        parse_fen(p.fen);
        search_to_depth(n + p.depth_offset);
    }
    // The learning file is left as it was.
    std::fflush(stdout);
    end_process(0);
}
