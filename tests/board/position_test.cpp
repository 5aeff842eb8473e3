/*
 * Tests the position basics: clearing, the sums and queries after FEN parsing, square stepping at
 * board edges, piece placement, and repetition counting over the key history. Most tests parse a
 * FEN into root_position and then work on a copy, so make_move changes never reach the parsed
 * original. The repetition tests play moves or null moves and then compare count_repetitions, or
 * count_in_history with a key predicted one move early, against hand-counted occurrences.
 */
#include <gtest/gtest.h>

#include "board/make_move.h"
#include "eval/tables.h"
#include "tests/board/gen_test_support.h"
#include "tests/test_support.h"

namespace {

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override { init_tables_once(); }
};

TEST_F(PositionTest, ClearPositionEmptiesButKeepsKingSquares) {
    Position p;
    // Filling with 0x5A first means every field checked below must be written by clear_position
    // itself; a field it skipped would keep the filler and fail.
    std::memset(&p, 0x5A, sizeof p);
    p.king_square[WHITE] = 3;
    p.king_square[BLACK] = 59;
    // clear_position must leave king_square alone, so the values 3 and 59 set just above are
    // expected back unchanged.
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
    // Pawns and kings are left out of the material sum: one queen plus two each of rooks, bishops
    // and knights.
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
    // An empty square reports colour 2, which has_colour accepts like a real colour.
    EXPECT_EQ(get_colour(p, sq("e4")), 2);
    EXPECT_TRUE(has_colour(p, 2, sq("e4")));
    EXPECT_EQ(get_colour(p, sq("a8")), BLACK);
    EXPECT_TRUE(is_king_on(p, WHITE, sq("e1")));
    EXPECT_FALSE(is_king_on(p, BLACK, sq("e1")));
    // e2e7 is no pawn move, yet it counts as a capture: only the target square's occupant decides.
    EXPECT_TRUE(is_capture(p, make_move_code(sq("e2"), sq("e7"))));
    EXPECT_FALSE(is_capture(p, make_move_code(sq("e2"), sq("e4"))));
}

TEST_F(PositionTest, EnPassantCaptureTestLooksOnlyAtMoverAndTarget) {
    parse_fen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_EQ(root_position.ep_square, sq("e3"));
    EXPECT_TRUE(is_ep_capture(root_position, make_move_code(sq("d4"), sq("e3"))));
    // The king reaching the en-passant square is not an en-passant capture, because the mover must
    // be a pawn.
    EXPECT_FALSE(is_ep_capture(root_position, make_move_code(sq("e1"), sq("e3"))));
}

TEST_F(PositionTest, StepSquareNeverWraps) {
    struct {
        const char* from;
        int step;
        const char* to;
    } cases[] = {{"h2", 7, "h2"}, {"g2", 7, "h3"}, {"a1", 9, "a1"}, {"b1", -7, "b1"}, {"e4", 16, "e6"},
                 {"e4", -17, "f2"}, {"e4", 15, "f6"}, {"h7", 16, "h7"}, {"a2", -9, "b1"}, {"b2", -9, "c1"}, {"h2", -9, "h2"}, {"h3", -17, "h3"}, {"h3", -15, "g1"}};
    // A step that would leave the board returns the starting square, as h7 with 16 stays h7, while
    // g2 with 7 lands on h3 and e4 with -17 on f2.
    for (const auto& c : cases) EXPECT_EQ(step_square(sq(c.from), c.step), sq(c.to)) << c.from << " " << c.step;
}

TEST_F(PositionTest, PutPieceLeavesKingSquareStale) {
    Position p;
    clear_position(p);
    p.king_square[WHITE] = 10;
    // put_piece leaves king_square at 10 although a king now stands on 20, so code that moves a
    // king with it must update king_square itself; add_piece does update it.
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
        // sq reads only the first two characters, so m + 2 gives the target square of a
        // four-letter move.
        make_move(p, make_move_code(sq(m), sq(m + 2)), captured);
    }
    // Four knight moves restore the start key exactly, so the key holds no move counter.
    EXPECT_EQ(p.key, root_position.key);
    EXPECT_EQ(count_repetitions(p, p.key), 1);
    // The start key equals its own swap, so only the side tells the mirror apart.
    EXPECT_EQ(count_repetitions(p, p.key ^ 1), 0);
}

// Lines whose repetition lies at the edge of what the scan compares: only
// entries since the last capture or pawn move, and only the side to move's.
TEST_F(PositionTest, RepetitionsAcrossNullMovesAndTheFiftyCounter) {
    struct Case {
        const char* what;
        const char* fen;
        std::vector<const char*> moves;  // "null": make_null_move; "0000": make_move of NULL_MOVE
        int repetitions;
    } cases[] = {
        // The rook walks a triangle while its side passes once: the repetition
        // lies six entries back with fifty at 5.
        {"null move in the cycle", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
         {"null", "a1a3", "e8d8", "a3a2", "d8e8", "a2a1"}, 1},
        {"null move made as a move", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
         {"0000", "a1a3", "e8d8", "a3a2", "d8e8", "a2a1"}, 1},
        {"two cycles over two nulls", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1",
         {"null", "a1a3", "e8d8", "a3a2", "d8e8", "a2a1", "null", "a1a3", "e8d8", "a3a2", "d8e8", "a2a1"}, 2},
        {"set-up fifty above the history", "4k3/8/8/8/8/8/8/R3K3 w - - 60 1", {"a1a2", "e8d8", "a2a1", "d8e8"}, 1},
        {"repetition right after a capture", "4k3/8/8/8/8/8/p7/R3K3 w - - 7 1",
         {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2"}, 1},
        {"the other side's entries never count", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a2", "null", "a2a1"}, 0},
        {"a single entry", "4k3/8/8/8/8/8/8/R3K3 w - - 9 1", {}, 0},
    };
    for (const Case& c : cases) {
        Position p = position_from_fen(c.fen);
        for (const char* m : c.moves) {
            int captured;
            // "null" goes through make_null_move and "0000" through make_move with NULL_MOVE; the
            // first two cases expect the same count, so both paths must record history alike.
            if (std::string(m) == "null")
                make_null_move(p);
            else
                make_move(p, std::string(m) == "0000" ? NULL_MOVE : mv(m), captured);
        }
        EXPECT_EQ(count_repetitions(p, p.key), c.repetitions) << c.what;
        // One move short of the last, predicted: the same answer one entry earlier.
        if (c.moves.size() >= 2 && std::string(c.moves.back()) != "null") {
            Position q = position_from_fen(c.fen);
            for (std::size_t i = 0; i + 1 < c.moves.size(); i++) {
                int captured;
                const std::string m = c.moves[i];
                if (m == "null")
                    make_null_move(q);
                else
                    make_move(q, m == "0000" ? NULL_MOVE : mv(m.c_str()), captured);
            }
            // q stops one move short, and count_in_history is given the key the last move will
            // reach, mixed with the mover's side, so it must give the same count as the finished
            // line.
            EXPECT_EQ(count_in_history(q, p.key ^ static_cast<u64>(p.side)), c.repetitions) << c.what;
        }
    }
    // Taking the null move back restores the count with the rest.
    Position p = position_from_fen("4k3/8/8/8/8/8/8/R3K3 b - - 0 1");
    const UndoBlock saved = {p.key, p.pawn_key, p.ep_square, p.castling, p.side, p.fifty};
    make_null_move(p);
    EXPECT_EQ(p.history_nulls, 1);
    // Unmaking NULL_MOVE with EMPTY as the captured piece must take history_nulls back to zero,
    // along with the fields in saved.
    unmake_move(p, NULL_MOVE, EMPTY, saved);
    EXPECT_EQ(p.history_nulls, 0);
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
    // The count reaches 301, the start entry plus one per move, even where the stored array stops.
    EXPECT_EQ(p.key_history_count, 301);
    // The start position recurs every four plies, at 0, 4, … 296, so 75 earlier occurrences exist,
    // yet only 64 can be counted, as only stored entries are scanned.
    EXPECT_EQ(p.key, root_position.key);
    // Counted occurrences come from the stored entries only.
    EXPECT_EQ(count_repetitions(p, p.key), 64);
}

}  // namespace
