// Helpers for the search tests: the engine's tables and options set up once,
// a position from FEN, and a search with a depth or node limit run quietly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/see.h"
#include "eval/tables.h"
#include "frontend/options.h"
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
#include "tests/board/gen_test_support.h"
#include "tests/frontend/front_support.h"
#include "tests/test_support.h"

inline void init_search_engine_once() {
    static bool done = false;
    if (done) return;
    done = true;
    init_tables_once();
    capture_stdout([] {
        allocate_main_thread_block();
        init_hash_tables();
        register_options();
        apply_option_defaults(GROUP_PERSONALITY);
        apply_option_defaults(GROUP_HIDDEN);
        apply_option_defaults(GROUP_UCI);
        set_option_value(OPTION_HASH, "8");
        init_eval();
        init_see_table();
        init_history_table();
    });
}

// Fresh tables and killers, the position set, idle, UCI mode, analysis side.
inline void reset_search(const char* fen) {
    init_search_engine_once();
    capture_stdout([&] { parse_fen(fen); });
    clear_hash();
    clear_killers(0);
    init_history_table();
    clear_output_buffers();
    search_state = SEARCH_IDLE;
    protocol_mode = PROTOCOL_UCI;
    engine_side = NO_ENGINE_SIDE;
    root_restrict_count = -1;
}

// A whole search to the given depth; returns what it printed.
inline std::string search_to_depth(int depth) {
    return capture_stdout([&] {
        go_flags = GO_DEPTH;
        limit_depth = depth;
        search_start = 0;
        search_state = SEARCH_THINKING;
        start_search();
    });
}

inline std::string search_nodes(int nodes) {
    return capture_stdout([&] {
        go_flags = GO_NODES;
        limit_nodes = nodes;
        search_state = SEARCH_THINKING;
        start_search();
    });
}


// Thread 0 set up to run one node: the position, the frames below ply ending
// the search when the node returns (FRAME_EXIT hands its score back as is).
inline SearchFrame& set_up_node(const char* fen, int ply, i32 state, i32 alpha, i32 beta, i32 depth) {
    reset_search(fen);
    ThreadBlock& block = thread_block(0);
    std::memcpy(&block.pos, &root_position, sizeof(Position));
    search_state = SEARCH_THINKING;
    go_flags = GO_INFINITE;
    extension_budget = 4096;
    iteration_depth = depth;
    for (int p = 0; p < ply; p++) {
        block.frames[p] = SearchFrame{};
        block.frames[p].state = FRAME_EXIT;
        block.frames[p].moves = block.move_arena + 64;
        block.frames[p].move_count = 0;
    }
    block.ply = ply;
    SearchFrame& f = block.frames[ply];
    f = SearchFrame{};
    f.state = state;
    f.alpha = alpha;
    f.beta = beta;
    f.depth = depth;
    return f;
}

class SearchTest : public ::testing::Test {
protected:
    void TearDown() override {
        search_state = SEARCH_IDLE;
        root_restrict_count = -1;
    }
};

// Tests that run single nodes of thread 0 (set_up_node).
class SearchNodeTest : public SearchTest {
protected:
    void SetUp() override {
        init_search_engine_once();
        // Draw scores count on the default contempt; the tablebase tests set 0.
        set_option_value(OPTION_CONTEMPT, "10");
    }
    ThreadBlock& block() { return thread_block(0); }
    Position& pos() { return thread_block(0).pos; }
    SearchFrame& node_at(const char* fen, int ply, i32 state, i32 alpha, i32 beta, i32 depth = 0) {
        return set_up_node(fen, ply, state, alpha, beta, depth);
    }
    // The score the node returned to the frame below it (FRAME_EXIT returns it
    // as is), counting from 0.
    i32 run() {
        node_count = qnode_count = 0;
        return search(0);
    }
};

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
    go_skips_book = 0;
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
