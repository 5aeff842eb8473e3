#include <gtest/gtest.h>

#include "board/make_move.h"
#include "eval/tables.h"
#include "tests/test_support.h"

namespace {

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override { init_tables_once(); }
};

TEST_F(PositionTest, ClearPositionEmptiesButKeepsKingSquares) {
    Position p;
    std::memset(&p, 0x5A, sizeof p);
    p.king_square[WHITE] = 3;
    p.king_square[BLACK] = 59;
    clear_position(p);
    EXPECT_EQ(p.ep_square, NO_SQUARE);
    for (int s = 0; s < 64; s++) EXPECT_EQ(p.board[s], EMPTY_CELL);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(p.occupied[c], 0u);
        EXPECT_EQ(p.material[c], 0);
        EXPECT_EQ(p.pcsq_mg[c], 0);
        EXPECT_EQ(p.pcsq_eg[c], 0);
        for (int t = 0; t < 6; t++) {
            EXPECT_EQ(p.pieces[c][t], 0u);
            EXPECT_EQ(p.piece_count[c][t], 0);
        }
    }
    EXPECT_EQ(p.key, 0u);
    EXPECT_EQ(p.pawn_key, 0u);
    EXPECT_EQ(p.key_history_count, 0);
    EXPECT_EQ(p.castling, 0);
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(p.fifty, 0);
    EXPECT_EQ(p.king_square[WHITE], 3);
    EXPECT_EQ(p.king_square[BLACK], 59);
}

TEST_F(PositionTest, StartPositionSumsAndQueries) {
    parse_fen(START_FEN);
    const Position& p = root_position;
    const int expected = piece_value[QUEEN] + 2 * (piece_value[ROOK] + piece_value[BISHOP] + piece_value[KNIGHT]);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(p.material[c], expected);
        EXPECT_EQ(p.piece_count[c][PAWN], 8);
    }
    EXPECT_EQ(p.king_square[WHITE], sq("e1"));
    EXPECT_EQ(p.king_square[BLACK], sq("e8"));
    EXPECT_EQ(p.board[sq("e1")], 0x00);
    EXPECT_EQ(p.board[sq("d8")], 0x90);
    EXPECT_EQ(p.board[sq("e7")], 0xD0);
    EXPECT_EQ(get_colour(p, sq("e4")), 2);
    EXPECT_TRUE(has_colour(p, 2, sq("e4")));
    EXPECT_EQ(get_colour(p, sq("a8")), BLACK);
    EXPECT_TRUE(is_king_on(p, WHITE, sq("e1")));
    EXPECT_FALSE(is_king_on(p, BLACK, sq("e1")));
    EXPECT_TRUE(is_capture(p, make_move_code(sq("e2"), sq("e7"))));
    EXPECT_FALSE(is_capture(p, make_move_code(sq("e2"), sq("e4"))));
}

TEST_F(PositionTest, EnPassantCaptureTestLooksOnlyAtMoverAndTarget) {
    parse_fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(root_position.ep_square, sq("e3"));
    EXPECT_TRUE(is_ep_capture(root_position, make_move_code(sq("d4"), sq("e3"))));
    EXPECT_FALSE(is_ep_capture(root_position, make_move_code(sq("e1"), sq("e3"))));
}

TEST_F(PositionTest, StepSquareNeverWraps) {
    struct {
        const char* from;
        int step;
        const char* to;
    } cases[] = {{"h2", 7, "h2"}, {"g2", 7, "h3"}, {"a1", 9, "a1"}, {"b1", -7, "b1"}, {"e4", 16, "e6"},
                 {"e4", -17, "f2"}, {"e4", 15, "f6"}, {"h7", 16, "h7"}, {"a2", -9, "b1"}, {"b2", -9, "c1"}, {"h2", -9, "h2"}, {"h3", -17, "h3"}, {"h3", -15, "g1"}};
    for (const auto& c : cases) EXPECT_EQ(step_square(sq(c.from), c.step), sq(c.to)) << c.from << " " << c.step;
}

TEST_F(PositionTest, PutPieceLeavesKingSquareStale) {
    Position p;
    clear_position(p);
    p.king_square[WHITE] = 10;
    put_piece(p, WHITE, KING, 20);
    EXPECT_EQ(p.king_square[WHITE], 10);
    add_piece(p, BLACK, KING, 40);
    EXPECT_EQ(p.king_square[BLACK], 40);
}

TEST_F(PositionTest, RepetitionsCompareKeyWithSide) {
    parse_fen(START_FEN);
    Position p = root_position;
    EXPECT_EQ(count_repetitions(p, p.key), 0);
    // Knights out and back: the start position occurs again.
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (const char* m : moves) {
        int captured;
        make_move(p, make_move_code(sq(m), sq(m + 2)), captured);
    }
    EXPECT_EQ(p.key, root_position.key);
    EXPECT_EQ(count_repetitions(p, p.key), 1);
    // The start key equals its own swap, so only the side tells the mirror apart.
    EXPECT_EQ(count_repetitions(p, p.key ^ 1), 0);
}

TEST_F(PositionTest, KeyHistoryNeverWritesPastItsArray) {
    parse_fen(START_FEN);
    Position p = root_position;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 300; i++) {
        const char* m = cycle[i % 4];
        int captured;
        make_move(p, make_move_code(sq(m), sq(m + 2)), captured);
    }
    EXPECT_EQ(p.key_history_count, 301);
    EXPECT_EQ(p.key, root_position.key);
    // Counted occurrences come from the stored entries only.
    EXPECT_EQ(count_repetitions(p, p.key), 64);
}

}  // namespace
