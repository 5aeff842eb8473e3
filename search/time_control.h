// Search limits of "go", the time budget with its lag statistics, and the
// stop tests the search and the root driver ask.
#pragma once

#include "core/types.h"
#include "search/root_state.h"
#include "core/search_state.h"
#include "search/thread_pool.h"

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

// 1 when the "go" line held "infinite" or "ponder": such a search prints its
// "bestmove" only after "stop" or "ponderhit", also when it ends by itself.
extern i32 go_waits_for_stop;
// 1 when the "go" line held "infinite": the search asks the book for neither
// its root move nor its ponder move.
extern i32 go_skips_book;
// 1 while a "go" search runs: it reads a command every few milliseconds as
// well, from the time of the last read. Console tools (bench, analyze,
// profile) read by node count only, so a line queued behind them waits.
extern i32 go_polls_by_clock;
extern u64 last_command_poll;

// Runs the search of a parsed "go" and returns after "bestmove" was printed.
void run_go_search();
void set_time_budget();
// Steps of run_go_search around the search. sample_lag measures the lag of
// the last move, but only when this "go" and the previous one both carried the
// clock for the same engine side and the previous search was a timed one that
// played its move; note_search_end records whether this search so qualifies.
void sample_lag();
void note_search_end();
// The next "go" takes no lag sample (a new game: the old clocks are not ours).
void reset_lag_reference();

int check_time();
int check_iteration_stop();
// The "ponderhit" command: a ponder search becomes a timed one; anything else ignores it.
void handle_ponderhit();
// The part of check_stop that runs every 256 nodes: hash fill and one command
// every 65,536 nodes (a "go" search also reads one every few milliseconds),
// the clock every 256.
int check_stop_poll();

// 1 when the search must stop now. Every node kind of thread 0 calls it after
// counting itself; helper threads only see a stop request, or thread 0
// parking them.
inline int check_stop(int thread) {
    if (search_state == SEARCH_IDLE) return 1;
    if (thread != 0) return helpers_released() ? 0 : 1;
    if ((go_flags & GO_DEPTH) && iteration_depth > static_cast<i64>(limit_depth) * 256) return 1;
    if ((go_flags & GO_NODES) && static_cast<i64>(node_count) >= limit_nodes) return 1;
    if ((node_count & 255) == 0) return check_stop_poll();
    return 0;
}

// Called by the root driver before "bestmove": a search whose "go" line waits
// for "stop" and that ended by itself reads commands, sleeping while none
// comes, until "stop", "ponderhit" or a command that ends the search arrives.
// At a console, or once the input has ended, it returns at once.
void wait_for_stop();
