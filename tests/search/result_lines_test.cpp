#include "search/result_lines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "board/make_move.h"
#include "frontend/commands.h"
#include "platform/clock.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"
#include "search/transposition_table.h"
#include "tests/search/search_support.h"

namespace {

class ResultLinesTest : public SearchGlobalsTest {
protected:
    void SetUp() override {
        SearchGlobalsTest::SetUp();
        clear_tt();
        hashfull_last = 0;
    }
    void TearDown() override {
        free_pv_store();
        hashfull_last = 0;
        SearchGlobalsTest::TearDown();
    }
};

// The move from coordinate text.
Move mv(const char* text) {
    const int from = sq(text), to = sq(text + 2);
    return static_cast<Move>(from | (to << 6));
}

// Thread 0 works on fen, reached by moves (may be empty) played on the game position.
void set_board(const char* fen, const char* moves = "") {
    capture_stdout([&] {
        parse_fen(fen);
        apply_moves(moves);
    });
    thread_position(0) = root_position;
}

std::string pv_of(Move first) {
    PvLine line;
    line.count = 0;
    build_pv(0, line, first);
    std::string text;
    for (int i = 0; i < line.count; i++) {
        char buf[6];
        format_move(line.moves[i], buf);
        if (i) text += ' ';
        text += buf;
    }
    return text;
}

void full_pv(bool on) {
    capture_stdout([on] { parse_setoption(on ? "setoption name Full PV value true" : "setoption name Full PV value false"); });
}

TEST_F(ResultLinesTest, ScoreText) {
    struct {
        i32 score;
        const char* text;
    } cases[] = {
        {31999, "mate 1"},  {31997, "mate 2"},     {-31998, "mate -1"},  {-31996, "mate -2"},
        {30001, "mate 1000"}, {-30001, "mate -999"}, {30000, "cp 30000"}, {-30000, "cp -30000"},
        {-32000, "mate 0"}, {25, "cp 25"},         {0, "cp 0"},
    };
    for (const auto& c : cases) {
        char buf[32];
        format_score(c.score, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.score;
    }
}

TEST_F(ResultLinesTest, ResultLineInBothProtocols) {
    iteration_depth = 7 * 256;
    node_count = 123456;
    search_start = gettime() - 1234;
    protocol_mode = PROTOCOL_UCI;
    report_pv(0, 25, 1, mv("e2e4"));
    unsigned long long time = 0, nps = 0;
    char pv[16] = {};
    ASSERT_EQ(std::sscanf(output_buffer.c_str(), "info multipv 1 depth 7 score cp 25 time %llu nodes 123456 nps %llu pv %15s",
                          &time, &nps, pv),
              3)
        << output_buffer;
    EXPECT_GE(time, 1234u);
    EXPECT_EQ(nps, compute_nps(123456, time));
    EXPECT_STREQ(pv, "e2e4");  // "Full PV" off: the first move alone
    EXPECT_EQ(output_buffer.back(), '\n');

    // The console row shows the elapsed time: taken again until the clock
    // did not move during the report, so that a busy machine cannot shift it.
    protocol_mode = PROTOCOL_CONSOLE;
    for (int attempt = 0; attempt < 50; attempt++) {
        clear_output_buffers();
        search_start = gettime() - 1234;
        const u64 before = gettime();
        report_pv(0, 31999, 1, mv("e2e4"));
        if (gettime() == before) break;
    }
    EXPECT_EQ(output_buffer, " 7.   1.2    123456  100.0  31999 e2e4\n");  // a mate score as it is
    clear_output_buffers();
    report_pv(0, -40, 1, 0);  // no move: the pv field stays empty
    EXPECT_EQ(output_buffer.substr(output_buffer.size() - 8), "   -40 \n");
}

TEST_F(ResultLinesTest, NodesPerSecond) {
    EXPECT_EQ(compute_nps(123456, 1234), 100045u);
    EXPECT_EQ(compute_nps(5000, 0), 0u);
    EXPECT_EQ(compute_nps(0, 10), 0u);
}

TEST_F(ResultLinesTest, HashFillIsWrittenOnlyWhenItChanges) {
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    pv_store_used = 512;
    hash_used = hash_entries / 4;
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    alloc_pawn_hash();
    pawn_hash_used = pawn_hash_mask / 10 + 1;
    struct {
        const char* choice;
        const char* line;
    } cases[] = {
        {"None", ""},
        {"PV", "info hashfull 500\n"},
        {"PV", ""},  // unchanged: not written again
        {"Main", "info hashfull 250\n"},
        {"Pawn", "info hashfull 100\n"},
    };
    for (const auto& c : cases) {
        capture_stdout([&] { parse_setoption((std::string("setoption name Hashfull value ") + c.choice).c_str()); });
        hashfull_buffer.clear();
        report_hashfull();
        EXPECT_EQ(hashfull_buffer, c.line) << c.choice;
    }
    // An absent table writes nothing.
    free_pv_store();
    capture_stdout([] { parse_setoption("setoption name Hashfull value PV"); });
    hashfull_buffer.clear();
    report_hashfull();
    EXPECT_EQ(hashfull_buffer, "");
    hash_used = 0;
    clear_pawn_hash();
}

TEST_F(ResultLinesTest, CurrentLineAndCurrentMove) {
    ThreadBlock& block = thread_block(0);
    block.ply = 0;
    report_currline(0, 0);  // "UCI_ShowCurrLine" off
    EXPECT_EQ(currline_buffer, "");
    report_currline(0, 1);
    EXPECT_EQ(currline_buffer, "info currline \n");
    block.frames[0].move = mv("e2e4");
    block.frames[1].move = mv("e7e5");
    block.frames[2].move = mv("g1f3");
    block.ply = 2;
    capture_stdout([] { parse_setoption("setoption name UCI_ShowCurrLine value true"); });
    report_currline(0, 0);
    EXPECT_EQ(currline_buffer, "info currline e2e4 e7e5\n");
    block.ply = 0;

    iteration_depth = 3 * 256;
    node_count = 77;
    report_currmove(mv("d2d4"), 1, 0);  // console: only when forced
    EXPECT_EQ(currmove_buffer, "");
    report_currmove(mv("d2d4"), 1, 1);
    EXPECT_EQ(currmove_buffer, "info depth 3 currmove d2d4 currmovenumber 2 nodes 77\n");
    currmove_buffer.clear();
    protocol_mode = PROTOCOL_UCI;
    report_currmove(mv("c2c4"), 0, 0);
    EXPECT_EQ(currmove_buffer, "info depth 3 currmove c2c4 currmovenumber 1 nodes 77\n");
}

TEST_F(ResultLinesTest, BestMoveLinesAndTheirLogRecords) {
    ScratchDir dir;
    capture_stdout([] { parse_setoption("debug on"); });
    EXPECT_EQ(capture_stdout([] { print_bestmove_ponder(mv("e2e4"), mv("e7e5")); }), "e2e4\n");
    protocol_mode = PROTOCOL_UCI;
    EXPECT_EQ(capture_stdout([] { print_bestmove_ponder(mv("e2e4"), mv("e7e5")); }), "bestmove e2e4 ponder e7e5\n");
    EXPECT_EQ(capture_stdout([] { print_bestmove(mv("g1f3")); }), "bestmove g1f3\n");
    EXPECT_EQ(capture_stdout([] { print_bestmove(0); }), "bestmove 0000\n");
    EXPECT_EQ(capture_stdout([] { print_bestmove(NULL_MOVE); }), "bestmove 0000\n");
    std::vector<std::string> records;
    for (const std::string& line : lines_of(read_file(dir.path / "debug.txt")))
        if (!record_text(line).empty()) records.push_back(record_text(line));
    const std::vector<std::string> expected = {"bestmove e2e4 ponder e7e5", "bestmove e2e4 ponder e7e5",
                                               "bestmove g1f3", "bestmove 0000", "bestmove 0000"};
    EXPECT_EQ(records, expected);
}

TEST_F(ResultLinesTest, ConsoleHeader) {
    EXPECT_EQ(capture_stdout(print_search_header),
              "--------------------------------------\n"
              "ply  time     nodes   knps score pv\n"
              "--------------------------------------\n");
}

// Black's only reply to the rook check is Kh7.
const char* const FORCED = "7k/6p1/8/8/8/8/8/R6K w - - 0 1";

TEST_F(ResultLinesTest, PrincipalVariationFollowsForcedRepliesAndStopsAtRepetition) {
    set_board(FORCED);
    const Position before = thread_position(0);
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8");  // "Full PV" off
    full_pv(true);
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8 h8h7");  // then many replies and nothing stored
    EXPECT_EQ(pv_of(mv("a1a2")), "a1a2");  // no check: black has four replies
    EXPECT_EQ(pv_of(mv("h8h7")), "");  // not a move of the side to move
    EXPECT_EQ(pv_of(0), "");
    const Position& after = thread_position(0);
    EXPECT_EQ(after.key, before.key);
    EXPECT_EQ(after.key_history_count, before.key_history_count);
    EXPECT_EQ(std::memcmp(after.board, before.board, sizeof before.board), 0);

    // The checked position has stood twice before: the line ends there.
    set_board(FORCED, "a1a8 h8h7 a8a1 h7h8 a1a8 h8h7 a8a1 h7h8");
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8");

    // A timed search under ten seconds shows its first move only.
    set_board(FORCED);
    go_flags = GO_CLOCK;
    search_state = SEARCH_THINKING;
    time_budget = 9999;
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8");
    time_budget = 10000;
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8 h8h7");
    search_state = SEARCH_IDLE;
}

TEST_F(ResultLinesTest, PrincipalVariationNeverOutgrowsTheKeyHistory) {
    full_pv(true);
    set_board(FORCED);
    Position& pos = thread_position(0);
    pos.key_history_count = KEY_HISTORY_SIZE - 1;
    EXPECT_EQ(pv_of(mv("a1a8")), "a1a8");
    EXPECT_EQ(pos.key_history_count, KEY_HISTORY_SIZE - 1);
    pos.key_history_count = KEY_HISTORY_SIZE;
    EXPECT_EQ(pv_of(mv("a1a8")), "");
}

// Makes m on thread 0's position, runs fn there, takes m back.
template <class Fn>
void at_child(Move m, Fn fn) {
    Position& pos = thread_position(0);
    UndoBlock saved;
    save_undo(pos, saved);
    int captured;
    make_move(pos, m, captured);
    fn(pos);
    unmake_move(pos, m, captured, saved);
}

TEST_F(ResultLinesTest, PrincipalVariationTakesOnlyLegalStoredMoves) {
    full_pv(true);
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    alloc_pv_store();
    set_board("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    search_state = SEARCH_THINKING;  // stores need a running search
    // After Ra7 the table knows Kd8 for black; after Ra6 it holds a move of
    // the wrong side, which must not be made.
    at_child(mv("a1a7"), [](Position& pos) { store_tt(0, pos, thread_block(0).frames[0], 0, BOUND_EXACT, mv("e8d8")); });
    at_child(mv("a1a6"), [](Position& pos) { store_tt(0, pos, thread_block(0).frames[0], 0, BOUND_EXACT, mv("e1e2")); });
    // The PV store marks its best entry with the illegal score; after Ra5 it
    // marks a legal reply, after Ra4 a move that is no reply there.
    at_child(mv("a1a5"), [](Position& pos) {
        MoveEntry list[PV_LIST_SIZE] = {};
        list[0] = MoveEntry{mv("e8f8"), 10};
        list[1] = MoveEntry{mv("e8f7"), SCORE_ILLEGAL};
        if (store_pv_list(0, pv_store_used, list)) pv_store_counts[pv_store_used - 1] = 2;
        (void)pos;
    });
    at_child(mv("a1a4"), [](Position& pos) {
        MoveEntry list[PV_LIST_SIZE] = {};
        list[0] = MoveEntry{mv("a4a8"), SCORE_ILLEGAL};
        if (store_pv_list(0, pv_store_used, list)) pv_store_counts[pv_store_used - 1] = 1;
        (void)pos;
    });
    search_state = SEARCH_IDLE;
    EXPECT_EQ(pv_of(mv("a1a7")), "a1a7 e8d8");
    EXPECT_EQ(pv_of(mv("a1a6")), "a1a6");
    EXPECT_EQ(pv_of(mv("a1a5")), "a1a5 e8f7");
    EXPECT_EQ(pv_of(mv("a1a4")), "a1a4");
}

}  // namespace
