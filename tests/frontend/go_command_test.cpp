/*
 * Checks the go-related command handlers against the search globals they set: parse_go's flags,
 * clocks and limits, the searchmoves root restriction, execute_go and start_new_game while a
 * search runs, the isready answer and bench. Most handlers run on text copied into a buffer of
 * exactly its length, so a read past the end of a line shows under the sanitizers. dirty_tables
 * leaves known values in the tables a new game clears, and the clearing tests look for those
 * values to see which tables were reset. Tests that mark a search running set search_state back to
 * idle before they end.
 */
#include "frontend/go_command.h"

#include <gtest/gtest.h>

#include <climits>

#include "board/fen.h"
#include "frontend/commands.h"
#include "board/history.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"
#include "search/transposition_table.h"
#include "tests/frontend/exact_text.h"
#include "tests/search/search_support.h"

namespace {

using GoCommandTest = SearchGlobalsTest;

// Values that a "go" naming no such limit leaves as they are.
constexpr i32 KEPT = 7;

// Each case gives the expected flags, state and nine values. The flags are sums: "go mate 3" gives
// 160 where "go" gives 128, and "go mate 2 depth 5" gives 40 where depth alone gives 8, so "mate"
// adds 32 to what the other words set. Numbers are read in 64 bits and then held in range, so
// btime 99999999999 becomes INT32_MAX and depth 1000 becomes MAX_PLY.
TEST_F(GoCommandTest, KeywordsSetFlagsAndValuesHeldInRange) {
    struct {
        const char* line;
        u32 flags;
        u8 state;
        i32 wtime, btime, winc, binc, movestogo, depth, nodes, movetime, mate;
    } cases[] = {
        {"go wtime 1000 btime 2000 winc 10 binc 20", 3, SEARCH_THINKING, 1000, 2000, 10, 20, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go depth 6", 8, SEARCH_THINKING, 0, 0, 0, 0, KEPT, 6, KEPT, KEPT, KEPT},
        {"go", 128, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go foo bar", 128, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go mate 3", 160, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, 3},
        {"go infinite", 128, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go ponder wtime 60000 btime 50000", 129, SEARCH_PONDERING, 60000, 50000, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go movestogo 5 wtime 100", 5, SEARCH_THINKING, 100, 0, 0, 0, 5, KEPT, KEPT, KEPT, KEPT},
        {"go nodes 20000", 16, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, 20000, KEPT, KEPT},
        {"go movetime 300", 64, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, 300, KEPT},
        // "searchmoves" only picks the root moves; the other words give the limits.
        {"go wtime 1000 searchmoves e2e4", 1, SEARCH_THINKING, 1000, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go depth 4 searchmoves e2e4", 8, SEARCH_THINKING, 0, 0, 0, 0, KEPT, 4, KEPT, KEPT, KEPT},
        {"go searchmoves e2e4", 128, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        // No number: the flag alone; clocks are 0, other limits keep their value.
        {"go depth", 8, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        {"go wtime btime 5", 1, SEARCH_THINKING, 0, 5, 0, 0, KEPT, KEPT, KEPT, KEPT, KEPT},
        // Read in 64 bits, then held in range.
        {"go wtime -500 btime 99999999999 winc -1 binc +7", 3, SEARCH_THINKING, 0, INT32_MAX, 0, 7, KEPT, KEPT, KEPT,
         KEPT, KEPT},
        {"go depth 1000", 8, SEARCH_THINKING, 0, 0, 0, 0, KEPT, MAX_PLY, KEPT, KEPT, KEPT},
        {"go depth -4", 8, SEARCH_THINKING, 0, 0, 0, 0, KEPT, 0, KEPT, KEPT, KEPT},
        {"go nodes 5000000000", 16, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, INT32_MAX, KEPT, KEPT},
        {"go nodes -3 movetime -9", 80, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, 0, 0, KEPT},
        {"go movestogo -2", 4, SEARCH_THINKING, 0, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT},
        {"go mate 99999999999999999999999", 160, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, INT32_MAX},
        // "mate" with a limit: the limit ends the search, as without "mate".
        {"go mate 2 movetime 300", 96, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, 300, 2},
        {"go mate 2 wtime 1000 btime 900", 33, SEARCH_THINKING, 1000, 900, 0, 0, KEPT, KEPT, KEPT, KEPT, 2},
        {"go mate 2 binc 50", 34, SEARCH_THINKING, 0, 0, 0, 50, KEPT, KEPT, KEPT, KEPT, 2},
        {"go mate 2 movestogo 3", 36, SEARCH_THINKING, 0, 0, 0, 0, 3, KEPT, KEPT, KEPT, 2},
        {"go mate 2 depth 5", 40, SEARCH_THINKING, 0, 0, 0, 0, KEPT, 5, KEPT, KEPT, 2},
        {"go mate 2 nodes 20000", 48, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, 20000, KEPT, 2},
        // No limit besides it: no clock stop, also with "searchmoves", "infinite" or "ponder".
        {"go mate 2 searchmoves e2e4", 160, SEARCH_THINKING, 0, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, 2},
        {"go infinite mate 2 wtime 1000", 161, SEARCH_THINKING, 1000, 0, 0, 0, KEPT, KEPT, KEPT, KEPT, 2},
        {"go ponder mate 2 movetime 300", 224, SEARCH_PONDERING, 0, 0, 0, 0, KEPT, KEPT, KEPT, 300, 2},
    };
    for (const auto& c : cases) {
        // The limits start at KEPT so that a limit the line does not name shows it was left alone;
        // the clocks start at other values so that their reset to 0 shows as well.
        limit_movestogo = limit_depth = limit_nodes = limit_movetime = limit_mate = KEPT;
        // These old times are expected in clock_prev after the parse, whatever the line sets the
        // clocks to.
        clock_time[WHITE] = 11;
        clock_time[BLACK] = 12;
        clock_inc[WHITE] = clock_inc[BLACK] = 13;
        // On an exact-length copy, a keyword parse that reads past the NUL, as in "go depth" with
        // no number, shows under the sanitizers.
        run_on_exact_text(parse_go, c.line);
        EXPECT_EQ(go_flags, c.flags) << c.line;
        EXPECT_EQ(search_state, c.state) << c.line;
        EXPECT_EQ(clock_prev[WHITE], 11) << c.line;
        EXPECT_EQ(clock_prev[BLACK], 12) << c.line;
        const i32 got[] = {clock_time[WHITE], clock_time[BLACK], clock_inc[WHITE], clock_inc[BLACK], limit_movestogo,
                           limit_depth,       limit_nodes,       limit_movetime,   limit_mate};
        const i32 want[] = {c.wtime, c.btime, c.winc, c.binc, c.movestogo, c.depth, c.nodes, c.movetime, c.mate};
        // The index in the message names which of the nine values differs, in the order of got.
        for (int i = 0; i < 9; i++) EXPECT_EQ(got[i], want[i]) << c.line << " value " << i;
    }
    // The cases leave the search marked thinking or pondering, so it is set back to idle here.
    search_state = SEARCH_IDLE;
}

// The moves of the root restriction as text, in list order; "none" without one.
std::string restriction() {
    // A negative count means no restriction and shows as "none"; a count of 0 is an empty
    // restriction and gives "", as after "go searchmoves" with no moves.
    if (root_restrict_count < 0) return "none";
    std::string text;
    for (int i = 0; i < root_restrict_count; i++) {
        // Six bytes hold four move characters, a promotion letter and the NUL, e.g. "d7d8n".
        char buf[6];
        format_move(root_restrict_list[i].move, buf);
        if (i) text += ' ';
        text += buf;
    }
    return text;
}

// A move after "searchmoves" is kept only when it is legal, written in lower case and not already
// in the list, and the list keeps the order given. A promotion needs its letter: in the last
// position "d7d8" alone is left out and "d7d8n" kept. In the first promotion position both "e7e8n"
// and "e7e8" are left out, since the black king stands on e8.
TEST_F(GoCommandTest, SearchmovesRestrictsTheComingSearchOnly) {
    // The PV store is allocated so that the check that nothing was written to it reads a real
    // count.
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    struct {
        const char* fen;
        const char* line;
        const char* moves;
    } cases[] = {
        {START_FEN, "go searchmoves e2e4 d2d4", "e2e4 d2d4"},
        {START_FEN, "go depth 3", "none"},
        {START_FEN, "go searchmoves", ""},
        {START_FEN, "go searchmoves ", ""},
        {START_FEN, "go searchmoves e2e4 e2e", "e2e4"},    // cut short by the end of the line
        {START_FEN, "go searchmoves e2e4 e2", "e2e4"},
        {START_FEN, "go searchmoves e2e4 e2e4 d2d4", "e2e4 d2d4"},  // each move once
        {START_FEN, "go searchmoves e2e5 g1f3", "g1f3"},     // not legal: left out
        {START_FEN, "go searchmoves e2e4,d2d4", "e2e4"},     // anything but a blank ends the list
        {START_FEN, "go searchmoves  e2e4", "e2e4"},
        {START_FEN, "go searchmoves E2E4 d2d4", "d2d4"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", "go searchmoves e7e8n e7e8 e1d1", "e1d1"},
        {"8/3P4/8/8/8/8/8/k3K3 w - - 0 1", "go searchmoves d7d8n d7d8", "d7d8n"},
        {"8/3P4/8/8/8/8/8/k3K3 w - - 0 1", "go searchmoves d7d8q", "d7d8q"},
    };
    for (const auto& c : cases) {
        // parse_fen's output is captured and dropped; each case sets up its own position before
        // its go line.
        capture_stdout([&] { parse_fen(c.fen); });
        run_on_exact_text(parse_go, c.line);
        EXPECT_EQ(restriction(), c.moves) << c.line;
        // Nothing goes to the PV store, where a later search would find it.
        EXPECT_EQ(pv_store_used, 0) << c.line;
    }
    free_pv_store();
    search_state = SEARCH_IDLE;
}

// With a search running, execute_go only stops it. The line is not parsed, so go_flags keeps
// GO_INFINITE, and the line goes back to the input to be read again once the search has stopped.
TEST_F(GoCommandTest, GoDuringASearchStopsItAndWaits) {
    // Nothing is written to this pipe, so the pending line that poll_input reports is the one
    // execute_go put back.
    InputPipe in;
    search_state = SEARCH_PONDERING;
    go_flags = GO_INFINITE;
    execute_go("go depth 3");
    EXPECT_EQ(search_state, SEARCH_IDLE);
    EXPECT_EQ(go_flags, GO_INFINITE);  // not parsed yet
    // poll_input is asked with a search marked running, as it would be during one.
    search_state = SEARCH_THINKING;
    EXPECT_EQ(poll_input(), 1);  // the line is pending again
    search_state = SEARCH_IDLE;
}

TEST_F(GoCommandTest, IsreadyAnswersAtOnceAndLeavesTheSearchRunning) {
    for (u8 state : {SEARCH_IDLE, SEARCH_THINKING, SEARCH_PONDERING}) {
        search_state = state;
        EXPECT_EQ(capture_stdout(answer_isready), "readyok\n");
        EXPECT_EQ(search_state, state);
    }
    search_state = SEARCH_IDLE;
    // The scratch directory is the working directory, so debug.txt is created there and removed
    // afterwards.
    ScratchDir dir;
    capture_stdout([] {
        // "debug on" is the command line that turns on the hidden Debug option; after it, the
        // answer is also logged as a time-stamped record ending in ": readyok".
        parse_setoption("debug on");
        answer_isready();
    });
    EXPECT_NE(read_file(dir.path / "debug.txt").find(": readyok\n"), std::string::npos);
}

// Leaves something in every table a new game clears. One store through each
// table's own write path marks the table as written; the raw slot values are
// what the checks look for.
void dirty_tables() {
    // store_tt is called with the search marked thinking, and the previous state is put back
    // afterwards.
    const int state = search_state;
    search_state = SEARCH_THINKING;
    SearchFrame frame{};
    store_tt(0, thread_position(0), frame, 21, BOUND_EXACT, 0);
    search_state = state;
    store_pawn_hash(0x5bd1e995u, 7, -7);
    MoveEntry list[PV_LIST_SIZE] = {};
    store_pv_list(0, 0, list);
    // After the stores, counters and slots are set to known values, which the clearing tests then
    // expect at 0 or at the history start value.
    hash_used = 5;
    hash_table[3].check = 99;
    pawn_hash_used = 4;
    pawn_hash[2].check = 98;
    pv_store_used = 3;
    pv_store_keys[1] = 97;
    history_table[100] = 999;
}

// start_new_game during a search stops the search but clears nothing, since the stopping search
// may still read the tables, and it leaves "ucinewgame" in the input. Only the second call, made
// with the search idle, clears the tables.
TEST_F(GoCommandTest, NewGameClearsTablesOnceNoSearchReadsThem) {
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    alloc_pawn_hash();
    // The main hash table must already exist, because dirty_tables writes into it.
    ASSERT_NE(hash_table, nullptr);
    dirty_tables();
    {
        InputPipe in;
        search_state = SEARCH_THINKING;
        start_new_game();
        EXPECT_EQ(search_state, SEARCH_IDLE);
        EXPECT_EQ(hash_table[3].check, 99u);  // the stopping search may still read it
        EXPECT_EQ(history_table[100], 999);
        search_state = SEARCH_THINKING;
        EXPECT_EQ(poll_input(), 1);  // "ucinewgame" waits in the input
        search_state = SEARCH_IDLE;
    }
    // With the search idle, each counter and marked slot goes to 0, and the history entry goes to
    // HISTORY_START_VALUE rather than 0.
    start_new_game();
    EXPECT_EQ(hash_used, 0u);
    EXPECT_EQ(hash_table[3].check, 0u);
    EXPECT_EQ(pawn_hash_used, 0u);
    EXPECT_EQ(pawn_hash[2].check, 0u);
    EXPECT_EQ(pv_store_used, 0);
    EXPECT_EQ(pv_store_keys[1], 0u);
    EXPECT_EQ(history_table[100], HISTORY_START_VALUE);
    free_pv_store();
}

// "bench 0", a bare "bench" and "bench -3" all clear the tables and end with the Nodes, Time and
// NPS lines. Afterwards the globals show a depth-limited run with a depth limit of 0, no engine
// side and the search idle.
TEST_F(GoCommandTest, BenchClearsTheTablesAndPrintsItsThreeLines) {
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    alloc_pawn_hash();
    for (const char* line : {"bench 0", "bench", "bench -3"}) {
        dirty_tables();
        const std::vector<std::string> lines = lines_of(run_on_exact_text(run_bench, line));
        // At least three lines must be there before the last three are indexed.
        ASSERT_GE(lines.size(), 3u) << line;
        const std::size_t n = lines.size();
        // "Nodes:\t" is seven characters, so from index 7 on only digits may follow, e.g.
        // "Nodes:\t12345".
        EXPECT_TRUE(lines[n - 3].rfind("Nodes:\t", 0) == 0 &&
                    lines[n - 3].find_first_not_of("0123456789", 7) == std::string::npos)
            << lines[n - 3];
        // The Time line must have a digit after its tab and end in " ms"; of the NPS line, only
        // the label is checked.
        EXPECT_TRUE(fits_pattern(lines[n - 2].substr(0, 7), "Time:\t#")) << lines[n - 2];
        EXPECT_EQ(lines[n - 2].substr(lines[n - 2].size() - 3), " ms");
        EXPECT_TRUE(fits_pattern(lines[n - 1].substr(0, 5), "NPS:\t")) << lines[n - 1];
        EXPECT_EQ(hash_table[3].check, 0u) << line;
        EXPECT_EQ(pv_store_keys[1], 0u) << line;
        EXPECT_EQ(limit_depth, 0) << line;
        EXPECT_EQ(go_flags, GO_DEPTH);
        EXPECT_EQ(engine_side, NO_ENGINE_SIDE);
        EXPECT_EQ(search_state, SEARCH_IDLE);
    }
    free_pv_store();
}

}  // namespace
