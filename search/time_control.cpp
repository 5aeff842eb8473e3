#include "search/time_control.h"

#include "board/position.h"
#include "frontend/command_reader.h"  // upward, on purpose: the search polls the command reader while it runs
#include "core/option_values.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "search/result_lines.h"
#include "search/root_driver.h"
#include "search/search_init.h"
#include "search/thread_block.h"

u32 go_flags = 0;
i32 clock_time[2] = {0, 0};
i32 clock_inc[2] = {0, 0};
i32 clock_prev[2] = {0, 0};
i32 limit_movestogo = 0;
i32 limit_depth = 0;
i32 limit_nodes = 0;
i32 limit_mate = 0;
i32 limit_movetime = 0;

u64 search_start = 0;
u64 time_reference = 0;
u64 time_budget = 0;
u64 time_limit = 0;
i32 lag_mean = 0;
i32 lag_samples = 0;
i32 lag_max = 10;

i32 go_waits_for_stop = 0;
i32 go_skips_book = 0;
i32 go_polls_by_clock = 0;
u64 last_command_poll = 0;

MoveEntry root_restrict_list[256];
i32 root_restrict_count = -1;

namespace {

constexpr i64 LAG_CEILING = 5000;
// What a timed move leaves on its clock beyond the largest lag: this much, or
// a quarter of a clock shorter than four times this.
constexpr i64 CLOCK_RESERVE = 50;
// The first three plies are always completed under a clock.
constexpr i32 CLOCK_MIN_DEPTH = 3 * ONE_PLY;
// A "go" search also reads a command this often, whatever its speed: a slow
// build, a loaded machine or a first search still faulting in fresh table
// pages must not hold "isready" or "stop" back.
constexpr u64 COMMAND_POLL_MS = 5;

// The engine side of the previous "go" when it was a timed search with the
// clock that played its move; -1 when the next "go" must not take a sample.
i32 lag_reference_side = -1;

i64 clamp_lag(i64 v) { return v <= 0 ? 0 : v >= LAG_CEILING ? LAG_CEILING : v; }

u64 elapsed_ms() { return gettime() - search_start; }

bool depth_reached() { return iteration_depth > static_cast<i64>(limit_depth) * 256; }

// The clock entries the budget reads; a search for no side reads the side to move.
int clock_side() { return engine_side == WHITE || engine_side == BLACK ? engine_side : root_position.side; }

// A budget that came from the clock: none of the limits that decide first.
bool clock_decides() {
    return (go_flags & GO_CLOCK) && !(go_flags & (GO_DEPTH | GO_NODES | GO_INFINITE | GO_MOVETIME));
}

}  // namespace

void init_lag_statistics() {
    lag_max = 10;
    lag_mean = 0;
    lag_samples = 0;
    lag_reference_side = -1;
}

void reset_lag_reference() { lag_reference_side = -1; }

void sample_lag() {
    if (!(go_flags & GO_CLOCK) || engine_side != lag_reference_side) return;
    const int s = root_position.side;
    const i64 used = static_cast<i64>(time_budget);
    const i64 lag = clamp_lag(static_cast<i64>(clock_prev[s]) + clock_inc[s] - clock_time[s] - used);
    const i64 n = lag_samples;
    lag_samples = static_cast<i32>(n + 1);
    const i64 mean = (n * lag_mean + lag) / (n + 1);
    if (lag + 30 > lag_max) lag_max = static_cast<i32>(lag + 30);
    lag_mean = static_cast<i32>(clamp_lag(mean));
}

void note_search_end() {
    const bool timed = clock_decides() && search_state != SEARCH_PONDERING;
    lag_reference_side = timed && best_move != 0 && engine_side != NO_ENGINE_SIDE ? engine_side : -1;
}

void run_go_search() {
    hold_clock_choice();
    search_start = time_reference = gettime();
    const bool analysis = option_value(OPTION_ANALYSE_MODE) && go_flags == GO_INFINITE;
    engine_side = analysis ? NO_ENGINE_SIDE : root_position.side;
    sample_lag();
    set_time_budget();
    go_polls_by_clock = 1;
    last_command_poll = search_start;
    start_search();
    go_polls_by_clock = 0;
    go_skips_book = 0;
    time_budget = gettime() - time_reference;
    note_search_end();
    release_clock_choice();
}

void set_time_budget() {
    if (search_state == SEARCH_PONDERING) return;
    if (go_flags & (GO_DEPTH | GO_NODES | GO_INFINITE)) return;
    if (go_flags & GO_MOVETIME) {
        const i64 t = static_cast<i64>(limit_movetime) - lag_max;
        time_budget = static_cast<u64>(t > 0 ? t : 0);
        return;
    }
    const int side = clock_side();
    // In 64 bits: twice a clock near the 32-bit limit must not wrap.
    i64 moves = (go_flags & GO_MOVESTOGO) ? static_cast<i64>(limit_movestogo) + 1 : 24;
    if (moves < 1) moves = 1;
    i64 base = (go_flags & GO_CLOCK) ? clock_time[side] / moves : 0;
    if (go_flags & GO_INC) base += clock_inc[side];
    if (!(go_flags & (GO_INC | GO_MOVESTOGO))) {
        if (base < 200)
            base = base * 7 / 10;
        else if (base < 400)
            base = base * 8 / 10;
        else if (base < 1200)
            base = base * 9 / 10;
        if (base < 1000) {
            if (root_position.fifty > 50)
                base = base * 7 / 10;
            else if (root_position.fifty > 25)
                base = base * 9 / 10;
        }
    }
    i64 hard;
    if (moves <= 2) {
        base *= 2;
        hard = base;
    } else {
        hard = 2 * base;
    }
    // The hard limit comes off the lag below; the reserve keeps the clock
    // from running to its last milliseconds when the increment is large.
    if (go_flags & GO_CLOCK) {
        const i64 clock = clock_time[side] > 0 ? clock_time[side] : 0;
        const i64 reserve = clock / 4 < CLOCK_RESERVE ? clock / 4 : CLOCK_RESERVE;
        if (clock - reserve < hard) hard = clock - reserve;
    }
    const i64 limit = hard - lag_max > 0 ? hard - lag_max : 0;
    const i64 soft = base - lag_mean > 0 ? base - lag_mean : 0;
    time_limit = static_cast<u64>(limit);
    time_budget = static_cast<u64>(soft < limit ? soft : limit);
}

int check_stop_poll() {
    const bool report = (node_count & 65535) == 0;
    if (report) report_hashfull();
    if (report || (go_polls_by_clock && gettime() - last_command_poll >= COMMAND_POLL_MS)) {
        last_command_poll = gettime();
        // A command may change what helpers read (options, tables, the
        // position): they wait parked while it runs.
        if (helpers_released() && line_waiting()) {
            park_helpers();
            process_input();
            if (search_state != SEARCH_IDLE) release_helpers();
        } else {
            process_input();
        }
    }
    if (check_time()) {
        search_state = SEARCH_IDLE;
        return 1;
    }
    return search_state == SEARCH_IDLE ? 1 : 0;
}

// The rules both clock tests share, the first that applies deciding; -1 when
// the clock decides.
static int shared_stop_rules() {
    if (search_state == SEARCH_IDLE) return 1;
    if (go_flags & GO_INFINITE) return 0;
    if (go_flags & GO_DEPTH) return depth_reached() ? 1 : 0;
    if (go_flags & GO_NODES) return static_cast<i64>(node_count) > limit_nodes ? 1 : 0;
    if (go_flags & GO_MOVETIME) return elapsed_ms() > time_budget ? 1 : 0;
    if (iteration_depth < CLOCK_MIN_DEPTH) return 0;
    return -1;
}

int check_time() {
    const int r = shared_stop_rules();
    if (r >= 0) return r;
    // A re-search after a fail high may only use the soft budget.
    if (fail_low_flag == 0 && research_flag == 1) return elapsed_ms() > time_budget ? 1 : 0;
    return elapsed_ms() > time_limit ? 1 : 0;
}

int check_iteration_stop() {
    const int r = shared_stop_rules();
    if (r >= 0) return r;
    return 2 * elapsed_ms() > time_budget ? 1 : 0;
}

void handle_ponderhit() {
    // A stray or late "ponderhit" must not turn an idle engine or an analysis
    // into a timed search.
    if (search_state != SEARCH_PONDERING) return;
    go_flags &= ~GO_INFINITE;
    search_state = SEARCH_THINKING;
    time_reference = gettime();
    set_time_budget();
    if (quick_move != 0) {
        if (quick_move != best_move) record_best(quick_move, 0, 0);
        search_state = SEARCH_IDLE;
    }
}

void wait_for_stop() {
    while (go_waits_for_stop && (go_flags & GO_INFINITE) && search_state != SEARCH_IDLE && input_is_pipe) {
        if (input_finished()) return;
        if (!poll_input()) wait_for_input(stdin_handle);
        process_input();
    }
}
