// Placeholders for routines whose subsystems are not built yet. Each is removed
// from here when its real implementation lands.
#include "board/see.h"
#include "book/book.h"
#include "eval/king_safety.h"
#include "eval/tables.h"
#include "frontend/commands.h"
#include "search/search_init.h"
#include "search/hash.h"
#include "search/tablebase.h"

// eval

// search
void init_lag_statistics() {}
void set_tb_path() {}
void set_tb_cache() {}
void answer_isready() {}
void start_new_game() {}
void execute_go(const char*) {}
void handle_ponderhit() {}
void run_bench(const char*) {}
void run_profile(const char*) {}

// book and learning
void load_book() {}

#include "search/search_state.h"
#include "search/book_glue.h"
Move choose_book_move(MoveEntry*, i32&, i32) { return 0; }
void resize_thread_pool() {}

// time control
#include "search/time_control.h"
u32 go_flags;
i32 clock_time[2];
i32 clock_inc[2];
i32 clock_prev[2];
i32 limit_movestogo;
i32 limit_depth;
i32 limit_nodes;
i32 limit_mate;
i32 limit_movetime;
u64 search_start;
u64 time_reference;
u64 time_budget;
u64 time_limit;
i32 lag_mean;
i32 lag_samples;
i32 lag_max;
void run_go_search() {}
void set_time_budget() {}
#include "search/root_state.h"
#include "platform/clock.h"
int check_stop(int) { return search_state == SEARCH_IDLE || ((go_flags & GO_NODES) && node_count >= (u64)limit_nodes) || ((go_flags & GO_MOVETIME) && gettime() - search_start >= time_budget); }
int check_time() { return 0; }
int check_iteration_stop() { return search_state == SEARCH_IDLE || ((go_flags & GO_MOVETIME) && gettime() - search_start >= time_budget) || ((go_flags & GO_DEPTH) && iteration_depth > limit_depth * 256) || ((go_flags & GO_NODES) && node_count >= (u64)limit_nodes); }

// result lines
#include "search/result_lines.h"
void report_pv(int, i32, i32, Move) {}
void build_pv(int, PvLine&, Move) {}
u64 compute_nps(u64, u64) { return 0; }
void report_hashfull() {}
void report_currline(int, int) {}
void report_currmove(Move, int, int) {}
void print_search_header() {}
void print_bestmove_ponder(Move, Move) {}
void print_bestmove(Move) {}

// tablebases and learning
int probe_tb(int, const Position&, int, i32&) { return 0; }
