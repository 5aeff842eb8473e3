// Fixture of the search-globals tests: the front end reset, thread 0's block,
// the start position, and the limits, clock, counters and best move cleared.
#pragma once

#include "board/fen.h"
#include "search/root_driver.h"
#include "search/root_state.h"
#include "search/search_init.h"
#include "search/thread_block.h"
#include "search/time_control.h"
#include "tests/frontend/front_support.h"

inline void reset_search_globals() {
    reset_front_end();
    allocate_main_thread_block();
    capture_stdout([] { parse_fen(START_FEN); });
    thread_position(0) = root_position;
    thread_block(0).ply = 0;
    go_flags = 0;
    for (int c = 0; c < 2; c++) clock_time[c] = clock_inc[c] = clock_prev[c] = 0;
    limit_movestogo = limit_depth = limit_nodes = limit_mate = limit_movetime = 0;
    search_start = time_reference = time_budget = time_limit = 0;
    init_lag_statistics();
    go_waits_for_stop = 0;
    root_restrict_count = -1;
    iteration_depth = 0;
    node_count = qnode_count = 0;
    fail_low_flag = research_flag = 0;
    best_move = ponder_move = quick_move = 0;
    best_score = 0;
    engine_side = WHITE;
}

class SearchGlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_search_globals(); }
    void TearDown() override { reset_search_globals(); }
};
