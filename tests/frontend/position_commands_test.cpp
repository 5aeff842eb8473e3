#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "frontend/commands.h"
#include "tests/board/gen_test_support.h"
#include "tests/frontend/exact_text.h"
#include "tests/frontend/front_support.h"

namespace {

class PositionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { init_generator_tables_once(); }

    static std::string run(void (*handler)(const char*), const char* text) { return run_on_exact_text(handler, text); }
};

TEST_F(PositionCommandsTest, StartposAndFenWithMoves) {
    EXPECT_EQ(run(set_position, "position startpos moves e2e4 e7e5"), "");
    Position got = root_position;
    Position want = position_from_fen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(std::memcmp(got.board, want.board, sizeof got.board), 0);
    EXPECT_EQ(got.side, WHITE);

    EXPECT_EQ(run(set_position, "position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 moves e1c1 e8e7"), "");
    got = root_position;
    want = position_from_fen("8/4k3/8/8/8/8/8/2KR4 w - - 2 2");
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.castling, 0);
    EXPECT_EQ(got.fifty, 2);

    EXPECT_EQ(run(set_position, "position startpos"), "");
    EXPECT_EQ(root_position.key, 0x95518ecece8e5195ULL);
    EXPECT_EQ(root_position.key_history_count, 1);
    // "position fen" with nothing after it reads the empty text.
    std::string out = run(set_position, "position fen");
    EXPECT_EQ(out, "info string Invalid Fen: To few Elements - Loading Startposition instead ...\n");
    EXPECT_EQ(root_position.key, 0x95518ecece8e5195ULL);
}

TEST_F(PositionCommandsTest, AnInvalidMoveEndsTheList) {
    Position after_two = (run(set_position, "position startpos moves e2e4 e7e5"), root_position);
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"position startpos moves e2e4 e7e5 e4e5 g1f3", "info string Invalid Move: e4e5\n"},   // blocked pawn
        {"position startpos moves e2e4 e7e5 d1d2 g1f3", "info string Invalid Move: d1d2\n"},   // own piece
        {"position startpos moves e2e4 e7e5 E2E3", "info string Invalid Move: E2E3\n"},        // not lower case
        {"position startpos moves e2e4 e7e5 e2e9", "info string Invalid Move: e2e9\n"},        // no such square
        {"position startpos moves e2e4 e7e5 g1f", "info string Invalid Move: g1f\n"},          // cut short
        {"position startpos moves e2e4 e7e5 d2d5", "info string Invalid Move: d2d5\n"},
        {"position startpos moves e2e4 e7e5 d7d4", "info string Invalid Move: d7d4\n"},        // after a null move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(set_position, c.line), c.message) << c.line;
        EXPECT_TRUE(same_position(root_position, after_two)) << c.line;
    }
    // A move that leaves the own king attacked, and its position left as it was.
    Position start = position_from_fen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_EQ(run(set_position, "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1f2"),
              "info string Invalid Move: e1f2\n");
    EXPECT_TRUE(same_position(root_position, start));
    EXPECT_EQ(run(set_position, "position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e1e2"), "");
    EXPECT_EQ(root_position.board[sq("e2")], 0x00);
}

// No line may leave a board without a king: a side in check never passes, so
// no move can take a king.
TEST_F(PositionCommandsTest, NoMoveTakesAKing) {
    struct Case {
        const char* line;
        const char* fen_after;  // the position after the last playable move
        const char* message;
    } cases[] = {
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves h1h8 h8e8", "4k2R/8/8/8/8/8/8/4K3 b - - 1 1",
         "info string Invalid Move: h8e8\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves h1h8 e1d1", "4k2R/8/8/8/8/8/8/4K3 b - - 1 1",
         "info string Invalid Move: e1d1\n"},
        {"position fen 4k3/8/8/8/8/8/4r3/4K3 w - - 0 1 moves e8d8", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1",
         "info string Invalid Move: e8d8\n"},
        // Not in check, a side may still pass between two moves of the other.
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves h1h7 h7h6", "4k3/8/7R/8/8/8/8/4K3 b - - 2 2", ""},
    };
    for (const Case& c : cases) {
        Position want = position_from_fen(c.fen_after);
        EXPECT_EQ(run(set_position, c.line), c.message) << c.line;
        EXPECT_EQ(root_position.key, want.key) << c.line;
        EXPECT_EQ(std::memcmp(root_position.board, want.board, sizeof want.board), 0) << c.line;
        EXPECT_EQ(root_position.king_square[BLACK], sq("e8")) << c.line;
    }
}

TEST_F(PositionCommandsTest, PromotionLetters) {
    struct Case {
        const char* moves;
        int cell;
    } cases[] = {
        {"e7e8", 0x10}, {"e7e8q", 0x10}, {"e7e8n", 0x40}, {"e7e8N", 0x40},
        {"e7e8r", 0x20}, {"e7e8B", 0x30}, {"e7d8b", 0x30},
    };
    for (const Case& c : cases) {
        std::string line = std::string("position fen k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1 moves ") + c.moves;
        EXPECT_EQ(run(set_position, line.c_str()), "") << c.moves;
        EXPECT_EQ(root_position.board[move_to(mv(c.moves))], c.cell) << c.moves;
        EXPECT_EQ(root_position.side, BLACK);
    }
    // A letter on a move that is no promotion makes it invalid.
    EXPECT_EQ(run(set_position, "position startpos moves g1f3q"), "info string Invalid Move: g1f3q\n");
}

TEST_F(PositionCommandsTest, ConsoleMovesAndNullMoves) {
    parse_fen(START_FEN);
    // Two moves of one side in a row: a null move comes in between.
    EXPECT_EQ(run(apply_moves, "e2e4 d2d4"), "");
    Position got = root_position;
    Position want = position_from_fen("rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.side, BLACK);
    // Separators other than a blank, and text that is no move, are skipped.
    parse_fen(START_FEN);
    EXPECT_EQ(run(apply_moves, "  1. e2e4, 1... e7e5"), "");
    EXPECT_EQ(root_position.board[sq("e5")], 0xD0);
    EXPECT_EQ(run(apply_moves, ""), "");
    EXPECT_EQ(run(apply_moves, "g"), "info string Invalid Move: g\n");
}

TEST_F(PositionCommandsTest, KeyHistoryRestartsAtIrreversibleMoves) {
    run(set_position, "position startpos moves g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(root_position.key_history_count, 5);
    EXPECT_EQ(count_repetitions(root_position, root_position.key), 1);
    run(set_position, "position startpos moves g1f3 g8f6 f3g1 f6g8 e2e4");
    EXPECT_EQ(root_position.key_history_count, 1);
    EXPECT_EQ(count_repetitions(root_position, root_position.key), 0);
    run(set_position, "position startpos moves e2e4 g8f6 g1f3 f6e4");
    EXPECT_EQ(root_position.key_history_count, 1);
    // A move out of turn passes for the side to move; the rook's triangle
    // then repeats the set-up position across that pass.
    run(set_position, "position fen 4k3/8/8/8/8/8/8/R3K3 b - - 0 1 moves a1a3 e8d8 a3a2 d8e8 a2a1");
    EXPECT_EQ(root_position.key_history_count, 7);
    EXPECT_EQ(count_repetitions(root_position, root_position.key), 1);
}

TEST_F(PositionCommandsTest, LongReversibleGamesLeaveRoomForASearch) {
    std::string line = "position startpos moves";
    const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 170; i++) line += std::string(" ") + cycle[i % 4];
    EXPECT_EQ(run(set_position, line.c_str()), "");
    const Position game = root_position;
    // 170 plies: the knights are back out (two moves past the last full cycle).
    Position want = position_from_fen("rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1");
    EXPECT_EQ(game.key, want.key);
    EXPECT_EQ(game.side, WHITE);
    root_position = game;
    // The history keeps the newest entries only, the current position last.
    ASSERT_LE(root_position.key_history_count, 128);
    ASSERT_GE(root_position.key_history_count, 100);
    const int n = root_position.key_history_count;
    EXPECT_EQ(root_position.key_history[n - 1], root_position.key ^ u64(root_position.side));
    // The position recurs every four plies: every earlier occurrence still kept is found.
    EXPECT_EQ(count_repetitions(root_position, root_position.key), (n - 1) / 4);
    // A search line of 128 plies still fits in the array.
    Position p = root_position;
    for (int i = 0; i < 128; i++) {
        int captured;
        make_move(p, mv(cycle[(i + 2) % 4]), captured);
        ASSERT_EQ(p.key_history[p.key_history_count - 1], p.key ^ u64(p.side));
    }
    EXPECT_LE(p.key_history_count, KEY_HISTORY_SIZE);
}

TEST_F(PositionCommandsTest, DuringASearchTheLineIsPutBack) {
    reset_front_end();
    InputPipe in;
    parse_fen(START_FEN);
    search_state = SEARCH_THINKING;
    EXPECT_EQ(run(set_position, "position startpos moves e2e4"), "");
    EXPECT_EQ(search_state, SEARCH_IDLE);
    EXPECT_EQ(root_position.key, 0x95518ecece8e5195ULL);
    // The reader gives the line back once the search has returned.
    capture_stdout(process_input);
    EXPECT_EQ(root_position.board[sq("e4")], 0x50);
    EXPECT_EQ(root_position.side, BLACK);
}

}  // namespace
