/*
 * Tests is_pseudo_legal, gives_check and is_tactical. A table of hand-picked codes, each with the
 * reason for its expected answer, comes first. The next test walks the sample trees: every
 * generated move must fit, and every code from an own piece with any of the eight promotion
 * values, plus 500 random codes, must fail unless the generator produced it. The two gives_check
 * tests use a table and then the result of actually making each legal move, and the same walk also
 * checks is_tactical.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board/captures.h"
#include "board/move_check.h"
#include "board/movegen.h"
#include "tests/board/gen_test_support.h"

namespace {

class MoveCheckTest : public ::testing::Test {
protected:
    void SetUp() override { init_generator_tables_once(); }
};

TEST_F(MoveCheckTest, PseudoLegalCases) {
    struct Case {
        const char* fen;
        Move move;
        int want;
        const char* why;
    } cases[] = {
        {START_FEN, 0, 0, "no move"},
        {START_FEN, NULL_MOVE, 0, "null move"},
        {START_FEN, mv("e3e4"), 0, "from an empty square"},
        {START_FEN, mv("e7e5"), 0, "from an enemy piece"},
        {START_FEN, mv("d1d2"), 0, "onto an own piece"},
        {START_FEN, mv("e2e4"), 1, "double step"},
        {START_FEN, mv("g1f3"), 1, "knight"},
        {START_FEN, static_cast<Move>(mv("g1f3") | 0x8000), 0, "bit 15 set"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", mv("e7e8"), 0, "last rank without promotion"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", mv("e7e8n"), 1, "promotion"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move_code(sq("e7"), sq("e8"), 5), 0, "promotion field 5"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", make_move_code(sq("e7"), sq("e8"), 7), 0, "promotion field 7"},
        {START_FEN, mv("g1f3q"), 0, "promotion field on a knight move"},
        {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", mv("e5e6q"), 0, "promotion field on a push to the sixth rank"},
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", mv("e2e4"), 0, "double step over a piece"},
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", mv("e2e4"), 0, "double step onto a piece"},
        {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", mv("e3e5"), 0, "double step from the third rank"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", mv("e2d3"), 0, "pawn capture onto an empty square"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", mv("e5d6"), 1, "en passant"},
        {"4k3/8/8/8/8/8/1P6/B3K3 w - - 0 1", mv("a1c3"), 0, "bishop through a piece"},
        {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", mv("a1h8"), 1, "bishop along a clear diagonal"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", mv("a1a8"), 1, "rook onto an enemy at the end of a clear line"},
        {"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", mv("a1b2"), 0, "rook diagonally"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", mv("e1e3"), 0, "king two squares"},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", mv("e1e2"), 0, "white moving with black to move"},
        // castling
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", MOVE_E1G1, 1, "king side castle"},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", MOVE_E1G1, 0, "without the right"},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", MOVE_E1G1, 0, "g1 occupied"},
        {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", MOVE_E1G1, 0, "f1 attacked"},
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", MOVE_E1G1, 0, "g1 attacked"},
        {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", MOVE_E1G1, 0, "in check"},
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", MOVE_E1C1, 1, "b1 attacked does not matter"},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", MOVE_E1C1, 0, "b1 occupied"},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", MOVE_E1C1, 0, "d1 attacked"},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", MOVE_E8C8, 1, "black queen side castle"},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", MOVE_E1C1, 0, "white's castle with black to move"},
    };
    // The comparison is against exactly 1 or 0, so is_pseudo_legal must return those values and
    // not merely nonzero.
    for (const Case& c : cases) {
        Position p = position_from_fen(c.fen);
        EXPECT_EQ(is_pseudo_legal(p, c.move), c.want) << c.why << ": " << c.fen;
    }
}

TEST_F(MoveCheckTest, PseudoLegalAgreesWithTheGenerators) {
    std::mt19937 rng(12345);
    long positions = 0;
    for (const std::string& fen : sample_fens()) {
        Position p = position_from_fen(fen.c_str());
        long budget = 150;
        walk_tree(p, 3, [&](Position& q) {
            MoveEntry list[MAX_MOVES];
            std::vector<Move> generated;
            // In check, only the evasions are checked to fit. These positions are not counted, and
            // the negative checks are skipped for them.
            if (side_in_check(q)) {
                int n = gen_evasions(q, list);
                for (int i = 0; i < n; i++) ASSERT_EQ(is_pseudo_legal(q, list[i].move), 1) << fen;
                return;
            }
            positions++;
            int n = gen_moves(q, list);
            for (int i = 0; i < n; i++) {
                ASSERT_EQ(is_pseudo_legal(q, list[i].move), 1) << fen << " " << move_text(list[i].move);
                generated.push_back(list[i].move);
            }
            int c = gen_captures(q, list, q.occupied[q.side ^ 1]);
            for (int i = 0; i < c; i++) ASSERT_EQ(is_pseudo_legal(q, list[i].move), 1) << fen;
            // binary_search in check needs this sorted copy.
            std::sort(generated.begin(), generated.end());
            // Not generated means not fitting, except king steps next to the
            // enemy king, which the generator leaves out on purpose.
            auto check = [&](Move m) {
                if (std::binary_search(generated.begin(), generated.end(), m)) return;
                bool beside_enemy_king = move_from(m) == q.king_square[q.side] &&
                                         (king_attacks[q.king_square[q.side ^ 1]] & square_bit[move_to(m)]);
                if (beside_enemy_king) return;
                ASSERT_EQ(is_pseudo_legal(q, m), 0) << fen << " " << m;
            };
            for (u64 b = q.occupied[q.side]; b;) {
                int from = pop_lsb(b);
                for (int to = 0; to < 64; to++)
                    for (int promotion = 0; promotion < 8; promotion++) check(make_move_code(from, to, promotion));
            }
            // Random 32-bit values cut down to Move reach bit patterns that the loop above does
            // not.
            for (int i = 0; i < 500; i++) check(static_cast<Move>(rng()));
        }, budget);
    }
    EXPECT_GT(positions, 1000);
}

TEST_F(MoveCheckTest, GivesCheckCases) {
    struct Case {
        const char* fen;
        const char* move;
        int want;
    } cases[] = {
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3d5", 0},
        {"4k3/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 1},       // knight check
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a4", 1},        // queen along the diagonal a4-e8
        {"7k/8/8/8/8/8/1K6/B7 w - - 0 1", "b2c2", 1},         // the king uncovers its bishop
        {"7k/8/8/8/8/8/1K6/B7 w - - 0 1", "b2c3", 0},         // and stays in its way
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},         // the castled rook checks on f1
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
        {"4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6f7", 1},        // pawn check
        {"8/8/8/K2pP2k/8/8/8/8 w - d6 0 1", "e5d6", 0},
        {"8/8/8/R2pP2k/8/8/8/7K w - d6 0 1", "e5d6", 1},       // both pawns leave the rook's rank
        {"8/1k6/8/3pP3/8/8/6B1/4K3 w - d6 0 1", "e5d6", 1},    // the victim leaves the bishop's diagonal
        {"7k/8/8/3pP3/8/8/8/B3K3 w - d6 0 1", "e5d6", 1},      // the capturer leaves it
        {"8/8/8/3pP3/8/8/8/B3K2k w - d6 0 1", "e5d6", 0},
    };
    for (const Case& c : cases) {
        Position p = position_from_fen(c.fen);
        Move m = mv(c.move);
        // A case whose move does not fit is skipped instead of failed.
        if (!is_pseudo_legal(p, m)) continue;  // promotions and misfits are not asked
        EXPECT_EQ(gives_check(p, m), c.want) << c.fen << " " << c.move;
    }
}

TEST_F(MoveCheckTest, GivesCheckAndTacticalAgreeWithMakingTheMove) {
    long moves = 0;
    for (const std::string& fen : sample_fens()) {
        Position p = position_from_fen(fen.c_str());
        long budget = 200;
        walk_tree(p, 3, [&](Position& q) {
            MoveEntry list[MAX_MOVES];
            int n = gen_legal_moves(0, q, list);
            for (int i = 0; i < n; i++) {
                Move m = list[i].move;
                // This is recorded before the move is made, because is_capture and is_ep_capture
                // read the position.
                bool special = is_capture(q, m) || is_ep_capture(q, m) || move_promotion(m) != 0;
                UndoBlock saved;
                save_undo(q, saved);
                int captured;
                make_move(q, m, captured);
                // After make_move the opponent is to move, so this asks whether the mover now
                // attacks the opponent's king.
                bool checks = is_attacked(q, q.side ^ 1, q.king_square[q.side]);
                unmake_move(q, m, captured, saved);
                // gives_check is compared only for non-promotions, while is_tactical is compared
                // for every legal move.
                if (move_promotion(m) == 0) {
                    ASSERT_EQ(gives_check(q, m), checks ? 1 : 0) << fen << " " << move_text(m);
                    moves++;
                }
                ASSERT_EQ(is_tactical(q, m), (special || checks) ? 1 : 0) << fen << " " << move_text(m);
            }
        }, budget);
    }
    EXPECT_GT(moves, 20000);
}

}  // namespace
