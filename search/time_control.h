// Search limits of "go", the time budget with its lag statistics, and the
// stop tests the search and the root driver ask.
#pragma once

#include "board/types.h"

constexpr u32 GO_CLOCK = 1;
constexpr u32 GO_INC = 2;
constexpr u32 GO_MOVESTOGO = 4;
constexpr u32 GO_DEPTH = 8;
constexpr u32 GO_NODES = 16;
constexpr u32 GO_MATE = 32;
constexpr u32 GO_MOVETIME = 64;
constexpr u32 GO_INFINITE = 128;

extern u32 go_flags;
extern i32 clock_time[2];
extern i32 clock_inc[2];
extern i32 clock_prev[2];
extern i32 limit_movestogo;
extern i32 limit_depth;
extern i32 limit_nodes;
extern i32 limit_mate;
extern i32 limit_movetime;

extern u64 search_start;
extern u64 time_reference;
extern u64 time_budget;
extern u64 time_limit;
extern i32 lag_mean;
extern i32 lag_samples;
extern i32 lag_max;

// Runs the search of a parsed "go" and returns after "bestmove" was printed.
void run_go_search();
void set_time_budget();
// 1 when the search must stop now (principal-variation nodes; the other
// node kinds make the same tests inline through check_stop as well).
int check_stop(int thread);
int check_time();
int check_iteration_stop();
