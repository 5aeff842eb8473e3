#include "search/time_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "frontend/go_command.h"
#include "platform/clock.h"
#include "platform/page_warmer.h"
#include "search/pv_store.h"
#include "search/result_lines.h"
#include "search/thread_pool.h"
#include "tests/search/search_support.h"

namespace {

using TimeControlTest = SearchGlobalsTest;

constexpr Move SOME_MOVE = 0x0301;

TEST_F(TimeControlTest, BudgetFromTheClockWithTheStartUpLag) {
    struct {
        const char* name;
        u32 flags;
        i32 time, inc, movestogo, fifty;
        u64 limit, budget;
        i32 lag = 10;  // lag_max
    } cases[] = {
        {"one minute", GO_CLOCK, 60000, 0, 0, 0, 4990, 2500},
        {"one second", GO_CLOCK, 1000, 0, 0, 0, 46, 28},
        {"fifty above 50", GO_CLOCK, 20000, 0, 0, 60, 1038, 524},
        {"fifty above 25", GO_CLOCK, 20000, 0, 0, 30, 1338, 674},
        {"negative clock", GO_CLOCK, -500, 0, 0, 0, 0, 0},
        // An increment adds to the share of the clock, and that share is then
        // not scaled down as a bare clock's is: 1000 / 24 + 10, twice that at most.
        {"small increment", GO_CLOCK | GO_INC, 1000, 10, 0, 0, 92, 51},
        // Whatever the increment or the moves to go, the clock keeps the lag
        // and 50 ms, or a quarter of a clock below 200 ms.
        {"increment", GO_CLOCK | GO_INC, 1000, 2000, 0, 0, 940, 940},
        {"increment and a measured lag", GO_CLOCK | GO_INC, 1000, 2000, 0, 0, 850, 850, 100},
        {"increment beyond a short clock", GO_CLOCK | GO_INC, 20, 1000, 0, 0, 5, 5},
        {"one move to go", GO_CLOCK | GO_MOVESTOGO, 10000, 0, 1, 0, 9940, 9940},
        {"one move to go on a short clock", GO_CLOCK | GO_MOVESTOGO, 100, 0, 1, 0, 65, 65},
        {"clock 4 ms", GO_CLOCK | GO_INC, 4, 1000, 0, 0, 0, 0},
        {"largest clock and increment", GO_CLOCK | GO_INC, INT32_MAX, INT32_MAX, 0, 0, INT32_MAX - 60u,
         INT32_MAX - 60u},
    };
    for (const auto& c : cases) {
        lag_max = c.lag;
        go_flags = c.flags;
        clock_time[WHITE] = c.time;
        clock_inc[WHITE] = c.inc;
        clock_time[BLACK] = 5;  // the other side's clock is never read
        limit_movestogo = c.movestogo;
        root_position.fifty = c.fifty;
        search_state = SEARCH_THINKING;
        set_time_budget();
        EXPECT_EQ(time_limit, c.limit) << c.name;
        EXPECT_EQ(time_budget, c.budget) << c.name;
    }
}

TEST_F(TimeControlTest, BudgetReadsTheEngineSidesClock) {
    engine_side = BLACK;
    go_flags = GO_CLOCK;
    clock_time[WHITE] = 1000;
    clock_time[BLACK] = 60000;
    search_state = SEARCH_THINKING;
    set_time_budget();
    EXPECT_EQ(time_limit, 4990u);
    EXPECT_EQ(time_budget, 2500u);
}

TEST_F(TimeControlTest, MoveTimeAndLimitsThatLeaveTheBudgetAlone) {
    search_state = SEARCH_THINKING;
    time_limit = 777;
    go_flags = GO_MOVETIME;
    limit_movetime = 5;
    set_time_budget();
    EXPECT_EQ(time_budget, 0u);  // below lag_max
    EXPECT_EQ(time_limit, 777u);
    limit_movetime = 300;
    set_time_budget();
    EXPECT_EQ(time_budget, 290u);

    const u32 untouched[] = {GO_DEPTH | GO_CLOCK, GO_NODES | GO_CLOCK, GO_INFINITE | GO_CLOCK};
    for (u32 flags : untouched) {
        go_flags = flags;
        clock_time[WHITE] = 60000;
        time_budget = time_limit = 123;
        set_time_budget();
        EXPECT_EQ(time_budget, 123u) << flags;
        EXPECT_EQ(time_limit, 123u) << flags;
    }
    // Pondering: the budget waits for "ponderhit".
    go_flags = GO_CLOCK;
    search_state = SEARCH_PONDERING;
    set_time_budget();
    EXPECT_EQ(time_budget, 123u);
}

// One "go" as run_go_search takes it, with the search replaced by its outcome:
// the time it used and whether it played a move.
void fake_go(const char* line, u64 used, bool played) {
    parse_go(line);
    engine_side = root_position.side;
    sample_lag();
    set_time_budget();
    best_move = played ? SOME_MOVE : 0;
    search_state = SEARCH_IDLE;
    time_budget = used;
    note_search_end();
}

TEST_F(TimeControlTest, LagSampleIsClampedAndTheMaximumOnlyGrows) {
    fake_go("go wtime 60000 btime 60000", 3000, true);
    EXPECT_EQ(lag_samples, 0);  // no previous "go" to compare with
    // 60000 - 50000 - 3000 = 7000 ms unaccounted for.
    fake_go("go wtime 50000 btime 60000", 1000, true);
    EXPECT_EQ(lag_samples, 1);
    EXPECT_EQ(lag_mean, 5000);
    EXPECT_EQ(lag_max, 5030);
    // 50000 - 48000 - 1000 = 1000: the mean falls, the maximum stays.
    fake_go("go wtime 48000 btime 60000", 1000, true);
    EXPECT_EQ(lag_samples, 2);
    EXPECT_EQ(lag_mean, 3000);
    EXPECT_EQ(lag_max, 5030);
}

TEST_F(TimeControlTest, LagIsSampledOnlyBetweenTimedSearchesThatPlayed) {
    // A "go depth" between two timed searches measures nothing: without the
    // guard it would see 60000 ms vanish and set the maximum lag to 5030.
    fake_go("go wtime 60000 btime 60000", 2000, true);
    fake_go("go depth 5", 100, true);
    fake_go("go wtime 58000 btime 60000", 900, true);
    EXPECT_EQ(lag_samples, 0);
    EXPECT_EQ(lag_max, 10);
    // Two timed searches in a row: 58000 - 57000 - 900 = 100.
    fake_go("go wtime 57000 btime 60000", 900, true);
    EXPECT_EQ(lag_samples, 1);
    EXPECT_EQ(lag_mean, 100);
    EXPECT_EQ(lag_max, 130);

    // What comes between two timed searches decides whether the second samples;
    // each would otherwise see some 49000 ms vanish.
    struct {
        const char* name;
        void (*between)();
    } skips[] = {
        {"ponder search that was stopped", [] { fake_go("go ponder wtime 50000 btime 60000", 5000, true); }},
        {"search with no legal move", [] { fake_go("go wtime 50000 btime 60000", 0, false); }},
        {"timed search under a depth limit", [] { fake_go("go depth 3 wtime 50000 btime 60000", 10, true); }},
        {"new game", [] { reset_lag_reference(); }},
    };
    for (const auto& s : skips) {
        reset_lag_reference();
        fake_go("go wtime 50000 btime 60000", 10, true);
        s.between();
        const i32 samples = lag_samples;
        fake_go("go wtime 1000 btime 60000", 10, true);
        EXPECT_EQ(lag_samples, samples) << s.name;
        EXPECT_EQ(lag_max, 130) << s.name;
    }

    // A sample needs the same engine side in both searches.
    fake_go("go wtime 50000 btime 60000", 10, true);
    capture_stdout([] { parse_fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1"); });
    const i32 samples = lag_samples;
    fake_go("go wtime 1000 btime 1000", 10, true);
    EXPECT_EQ(lag_samples, samples);
}

// Elapsed time of the search as if it had started ms ago.
void started_ago(u64 ms) { search_start = gettime() - ms; }

TEST_F(TimeControlTest, FirstApplicableLimitDecides) {
    search_state = SEARCH_THINKING;
    time_budget = 50;
    time_limit = 80;
    started_ago(1000);
    struct {
        const char* name;
        u32 flags;
        i32 depth_plies;
        u64 nodes;
        int time_stop, iteration_stop;
    } cases[] = {
        // "depth" with a clock searches to the depth whatever the clock says.
        {"depth within, clock run out", GO_DEPTH | GO_CLOCK, 5, 0, 0, 0},
        {"depth passed", GO_DEPTH | GO_CLOCK, 6, 0, 1, 1},
        {"infinite beats depth", GO_INFINITE | GO_DEPTH, 9, 0, 0, 0},
        {"depth beats nodes", GO_DEPTH | GO_NODES, 2, 5000, 0, 0},
        {"nodes passed", GO_NODES | GO_MOVETIME, 2, 1001, 1, 1},
        {"nodes reached, not passed", GO_NODES, 2, 1000, 0, 0},
        {"nodes beat move time", GO_NODES | GO_MOVETIME, 2, 10, 0, 0},
        {"move time has no three-ply minimum", GO_MOVETIME, 1, 0, 1, 1},
        {"clock: first three plies always run", GO_CLOCK, 2, 0, 0, 0},
        {"clock passed", GO_CLOCK, 3, 0, 1, 1},
    };
    limit_depth = 5;
    limit_nodes = 1000;
    for (const auto& c : cases) {
        go_flags = c.flags;
        iteration_depth = c.depth_plies * 256;
        node_count = c.nodes;
        EXPECT_EQ(check_time(), c.time_stop) << c.name;
        EXPECT_EQ(check_iteration_stop(), c.iteration_stop) << c.name;
    }
    search_state = SEARCH_IDLE;
    go_flags = GO_INFINITE;
    EXPECT_EQ(check_time(), 1);
    EXPECT_EQ(check_iteration_stop(), 1);
}

TEST_F(TimeControlTest, ClockTestsUseBudgetOrLimitByPhase) {
    search_state = SEARCH_THINKING;
    go_flags = GO_CLOCK;
    iteration_depth = 4 * 256;
    time_budget = 100;
    time_limit = 400;
    started_ago(200);
    EXPECT_EQ(check_time(), 0);  // past the budget, inside the hard limit
    EXPECT_EQ(check_iteration_stop(), 1);  // 2 x 200 > 100
    research_flag = 1;  // a re-search after a fail high keeps to the budget
    EXPECT_EQ(check_time(), 1);
    fail_low_flag = 1;  // after a fail low it may run to the limit
    EXPECT_EQ(check_time(), 0);
    started_ago(500);
    EXPECT_EQ(check_time(), 1);
    time_budget = 10000;
    EXPECT_EQ(check_iteration_stop(), 0);
}

TEST_F(TimeControlTest, CheckStopOrder) {
    search_state = SEARCH_THINKING;
    go_flags = GO_DEPTH | GO_NODES;
    limit_depth = 4;
    limit_nodes = 500;
    iteration_depth = 4 * 256;
    node_count = 499;
    EXPECT_EQ(check_stop(0), 0);
    node_count = 500;  // node limit reached: stop, state unchanged
    EXPECT_EQ(check_stop(0), 1);
    EXPECT_EQ(search_state, SEARCH_THINKING);
    release_helpers();
    EXPECT_EQ(check_stop(1), 0);  // helpers watch no limits
    park_helpers();
    EXPECT_EQ(check_stop(1), 1);  // but stop when thread 0 parks them
    release_helpers();
    node_count = 10;
    iteration_depth = 5 * 256;  // depth limit and the node limit apply together
    EXPECT_EQ(check_stop(0), 1);
    search_state = SEARCH_IDLE;
    EXPECT_EQ(check_stop(1), 1);
    park_helpers();
}

TEST_F(TimeControlTest, CheckStopReadsTheClockEvery256Nodes) {
    search_state = SEARCH_THINKING;
    go_flags = GO_MOVETIME;
    time_budget = 0;
    started_ago(5);
    node_count = 257;
    EXPECT_EQ(check_stop(0), 0);
    EXPECT_EQ(search_state, SEARCH_THINKING);
    node_count = 512;
    EXPECT_EQ(check_stop(0), 1);
    EXPECT_EQ(search_state, SEARCH_IDLE);
}

TEST_F(TimeControlTest, CheckStopReadsACommandAndTheHashFillEvery65536Nodes) {
    capture_stdout([] { parse_setoption("setoption name Hashfull value PV"); });
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    ASSERT_EQ(pv_store_slots, 1024);
    pv_store_used = 512;
    hashfull_last = 0;
    InputPipe in;
    in.send("isready\nstop\n");
    search_state = SEARCH_THINKING;
    go_flags = GO_INFINITE;
    int result = -1;
    node_count = 65536 + 256;
    EXPECT_EQ(capture_stdout([&] { result = check_stop(0); }), "");
    EXPECT_EQ(result, 0);
    node_count = 65536;
    // The fill is reported before the command is read; the reader's flush prints it.
    EXPECT_EQ(capture_stdout([&] { result = check_stop(0); }), "readyok\ninfo hashfull 500\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(search_state, SEARCH_THINKING);
    node_count = 2 * 65536;
    EXPECT_EQ(capture_stdout([&] { result = check_stop(0); }), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(search_state, SEARCH_IDLE);
    free_pv_store();
    hashfull_last = 0;
}

TEST_F(TimeControlTest, PonderhitStartsTheClockOnlyForAPonderSearch) {
    for (u8 state : {SEARCH_IDLE, SEARCH_THINKING}) {
        search_state = state;
        go_flags = GO_INFINITE;
        time_reference = 7;
        quick_move = SOME_MOVE;
        handle_ponderhit();
        EXPECT_EQ(search_state, state);
        EXPECT_EQ(go_flags, GO_INFINITE);
        EXPECT_EQ(time_reference, 7u);
    }
    quick_move = 0;
    parse_go("go ponder wtime 60000 btime 60000");
    ASSERT_EQ(search_state, SEARCH_PONDERING);
    started_ago(3000);
    const u64 started = search_start;
    handle_ponderhit();
    EXPECT_EQ(search_state, SEARCH_THINKING);
    EXPECT_EQ(go_flags, GO_CLOCK);
    EXPECT_EQ(time_budget, 2500u);
    EXPECT_EQ(time_limit, 4990u);
    EXPECT_EQ(search_start, started);  // the pondering time counts as elapsed
    EXPECT_GE(time_reference, started + 3000);

    // A move that needs no search waits for the "ponderhit" and is played at once.
    parse_go("go ponder wtime 60000 btime 60000");
    quick_move = SOME_MOVE;
    handle_ponderhit();
    EXPECT_EQ(search_state, SEARCH_IDLE);
}

// Sends text into the pipe after ms, from another thread.
std::thread send_later(const InputPipe& in, int ms, const char* text) {
    return std::thread([&in, ms, text] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        in.send(text);
    });
}

TEST_F(TimeControlTest, SearchThatEndedByItselfWaitsAsleepForStopOrPonderhit) {
    struct {
        const char* go;
        const char* command;
        u8 state_after;
    } cases[] = {
        {"go infinite", "stop\n", SEARCH_IDLE},
        {"go ponder wtime 1000 btime 1000", "ponderhit\n", SEARCH_THINKING},
    };
    for (const auto& c : cases) {
        InputPipe in;
        parse_go(c.go);
        ASSERT_EQ(go_waits_for_stop, 1);
        // The process's clock also counts a table still being warmed beside
        // the test: let that finish first.
        ASSERT_TRUE(wait_for_warming(10000));
        // Read before the sender starts (its 80 ms may begin before this
        // thread runs again), and again as the wait ends, before the join.
        const u64 wall0 = wall_clock_ms(), cpu0 = process_clock_ms();
        std::thread sender = send_later(in, 80, c.command);
        std::string out = capture_stdout([] { wait_for_stop(); });
        const u64 waited = wall_clock_ms() - wall0, used = process_clock_ms() - cpu0;
        sender.join();
        EXPECT_GE(waited, 80u) << c.go;
        EXPECT_LT(used, 40u) << c.go;  // slept, did not spin
        EXPECT_EQ(search_state, c.state_after) << c.go;
        EXPECT_EQ(out, "") << c.go;
    }
}

TEST_F(TimeControlTest, WaitAnswersIsreadyAndEndsWithTheInput) {
    ScratchDir dir;  // the exit saves the learning file
    InputPipe in;
    parse_go("go infinite");
    in.send("isready\n");
    in.close_writer();
    // Nothing more will come: the end of the input quits, as "quit" would.
    EXPECT_EXIT(wait_for_stop(), ::testing::ExitedWithCode(0), "");

    // Lines without "infinite" or "ponder" never wait.
    for (const char* line : {"go", "go depth 4", "go searchmoves e2e4", "go mate 2", "go movetime 10"}) {
        InputPipe quiet;
        parse_go(line);
        EXPECT_EQ(go_waits_for_stop, 0) << line;
        wait_for_stop();
        EXPECT_NE(search_state, SEARCH_IDLE) << line;
    }
    search_state = SEARCH_IDLE;
}

}  // namespace
