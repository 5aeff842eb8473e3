/*
 * Checks make_move and unmake_move by walking move trees with a slow generator of its own, which
 * shares no code with the real generators. After each legal move, walk rebuilds every incremental
 * field from the bitboards and compares it with the updated one. After each take-back, it compares
 * the position with a copy made before the move. The fixture fills both square tables with seeded
 * random values, so the incremental square sums are tested on varied numbers, and it puts the
 * tables back afterwards. The remaining tests check castling, a rook capture that removes a right,
 * en passant, capture-promotion, the fifty counter and null moves against expected fields and
 * recomputed keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "board/make_move.h"
#include "eval/tables.h"
#include "tests/board/gen_test_support.h"

namespace {

// A slow, independent generator of pseudo-legal moves, used to drive the walk.
std::vector<Move> reference_moves(const Position& p) {
    std::vector<Move> out;
    const int us = p.side, them = us ^ 1;
    const u64 occ = all_occupied(p), own = p.occupied[us];
    // Each own piece of each of the six types gives target squares. Only pawns are expanded into
    // promotion codes, and castling is added separately below.
    for (int t = 0; t < 6; t++) {
        for (u64 b = p.pieces[us][t]; b;) {
            int from = pop_lsb(b);
            u64 targets = 0;
            switch (t) {
                case KING: targets = king_attacks[from]; break;
                case QUEEN: targets = slow_rook_attacks(from, occ) | slow_bishop_attacks(from, occ); break;
                case ROOK: targets = slow_rook_attacks(from, occ); break;
                case BISHOP: targets = slow_bishop_attacks(from, occ); break;
                case KNIGHT: targets = knight_attacks[from]; break;
                case PAWN: {
                    int fwd = us == WHITE ? 8 : -8;
                    int to = from + fwd;
                    if (to >= 0 && to < 64 && !(occ & square_bit[to])) {
                        targets |= square_bit[to];
                        int start_rank = us == WHITE ? 1 : 6;
                        // The double step needs the start rank and an empty single-step square. It
                        // then checks the square one further step ahead, which stays on the board
                        // because the start rank is 1 or 6.
                        if ((from >> 3) == start_rank && !(occ & square_bit[to + fwd])) targets |= square_bit[to + fwd];
                    }
                    u64 caps = calc_pawn_attacks(us, square_bit[from]);
                    // Pawn captures land only on enemy pieces or on the en-passant square, so pawn
                    // targets never include own pieces.
                    targets |= caps & (p.occupied[them] | square_bit[p.ep_square]);
                    break;
                }
            }
            // Pawn targets are already free of own pieces, so only the other types need this mask.
            if (t != PAWN) targets &= ~own;
            for (u64 tb = targets; tb;) {
                int to = pop_lsb(tb);
                // A pawn reaching rank 0 or 7 gives four moves, one for each promotion code 1 to
                // 4, and never a plain move.
                if (t == PAWN && ((to >> 3) == 0 || (to >> 3) == 7)) {
                    for (int promo = 1; promo <= 4; promo++) out.push_back(make_move_code(from, to, promo));
                } else {
                    out.push_back(make_move_code(from, to));
                }
            }
        }
    }
    // Castling: rights, empty squares between, king and crossed squares not attacked.
    struct {
        int right;
        Move move;
        u64 between;
        // The between squares must be empty, and every square in cross must be unattacked. The
        // black entries are the white masks shifted up 56 bits, that is seven ranks, with their
        // squares raised by 56.
        int cross[3];
    } castles[4] = {{WHITE_OO, MOVE_E1G1, 0x6ULL, {3, 2, 1}},
                    {WHITE_OOO, MOVE_E1C1, 0x70ULL, {3, 4, 5}},
                    {BLACK_OO, MOVE_E8G8, 0x6ULL << 56, {59, 58, 57}},
                    {BLACK_OOO, MOVE_E8C8, 0x70ULL << 56, {59, 60, 61}}};
    for (const auto& c : castles) {
        // The left side is true for the two white rights, so an entry whose colour differs from
        // the side to move is skipped.
        if ((c.right == WHITE_OO || c.right == WHITE_OOO) != (us == WHITE)) continue;
        if (!(p.castling & c.right) || (occ & c.between)) continue;
        bool safe = true;
        for (int s : c.cross) safe = safe && !is_attacked(p, them, s);
        if (safe) out.push_back(c.move);
    }
    return out;
}

// The reference is built by placing every piece into a cleared position with put_piece, so every
// summed field is recomputed from scratch. A board cell holds (colour*8+type)<<4; for example,
// black (1) with type 2 gives (8+2)<<4 = 160.
void expect_consistent(const Position& p) {
    Position fresh;
    clear_position(fresh);
    for (int c = 0; c < 2; c++)
        for (int t = 0; t < 6; t++)
            for (u64 b = p.pieces[c][t]; b;) {
                int s = pop_lsb(b);
                ASSERT_EQ(p.board[s], (c * 8 + t) << 4);
                put_piece(fresh, c, t, s);
            }
    for (int c = 0; c < 2; c++) {
        ASSERT_EQ(p.material[c], fresh.material[c]);
        ASSERT_EQ(p.pcsq_mg[c], fresh.pcsq_mg[c]);
        ASSERT_EQ(p.pcsq_eg[c], fresh.pcsq_eg[c]);
        ASSERT_EQ(p.occupied[c], fresh.occupied[c]);
        ASSERT_EQ(p.king_square[c], lsb(p.pieces[c][KING]));
        for (int t = 0; t < 6; t++) ASSERT_EQ(p.piece_count[c][t], popcount(p.pieces[c][t]));
    }
    ASSERT_EQ(std::memcmp(p.board, fresh.board, sizeof p.board), 0);
    ASSERT_EQ(p.key, compute_key(p));
    ASSERT_EQ(p.pawn_key, compute_pawn_key(p));
    // The last key-history entry holds the key xor the side to move.
    ASSERT_EQ(p.key_history[p.key_history_count - 1], p.key ^ p.side);
}

// Counts legal leaves at the given depth. A move counts as legal when the side now to move does
// not attack the mover's king. Illegal moves are still taken back and compared, but they are
// neither checked nor descended into.
long walk(Position& p, int depth) {
    if (depth == 0) return 1;
    long nodes = 0;
    for (Move m : reference_moves(p)) {
        Position before = p;
        UndoBlock saved;
        save_undo(p, saved);
        int captured = -1;
        make_move(p, m, captured);
        // The reported capture must equal whatever stood on the target square before the move.
        EXPECT_EQ(captured, piece_on(before, move_to(m)));
        if (!is_attacked(p, p.side, p.king_square[p.side ^ 1])) {
            expect_consistent(p);
            // An ASSERT inside expect_consistent only leaves that helper, so the walk stops here
            // instead of recursing on a broken position.
            if (testing::Test::HasFatalFailure()) return nodes;
            nodes += walk(p, depth - 1);
        }
        unmake_move(p, m, captured, saved);
        if (!same_position(p, before)) {
            ADD_FAILURE() << "take-back differs after move " << m;
            return nodes;
        }
    }
    return nodes;
}

// Seed 7 keeps the random tables the same on every run. Each value is rng()%101-50, in the range
// -50..50; for example, 153 gives 52-50 = 2.
class MakeMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_tables_once();
        std::memcpy(saved_mg, pst_mg, sizeof pst_mg);
        std::memcpy(saved_eg, pst_eg, sizeof pst_eg);
        // Arbitrary square values make the incremental sums checkable.
        std::mt19937 rng(7);
        for (auto& a : pst_mg)
            for (auto& b : a)
                for (auto& v : b) v = static_cast<i8>(rng() % 101 - 50);
        for (auto& a : pst_eg)
            for (auto& b : a)
                for (auto& v : b) v = static_cast<i8>(rng() % 101 - 50);
    }
    void TearDown() override {
        std::memcpy(pst_mg, saved_mg, sizeof pst_mg);
        std::memcpy(pst_eg, saved_eg, sizeof pst_eg);
    }
    i8 saved_mg[6][2][64];
    i8 saved_eg[6][2][64];
};

TEST_F(MakeMoveTest, WalkKeepsEveryFieldExactAndTakeBackRestores) {
    struct {
        const char* fen;
        int depth;
        // A node count of zero means the count is not compared; the last case only exercises the
        // walk.
        long nodes;  // legal leaf count, a check on the reference generator
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
        {"8/8/8/3k4/8/8/4p3/4K3 b - - 0 1", 4, 0},
    };
    for (const auto& c : cases) {
        parse_fen(c.fen);
        Position p = root_position;
        long n = walk(p, c.depth);
        if (c.nodes) {
            EXPECT_EQ(n, c.nodes) << c.fen;
        }
        // Later cases are not run once a fatal failure has been seen.
        if (HasFatalFailure()) return;
    }
}

TEST_F(MakeMoveTest, SpecialMoves) {
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    Position p = root_position;
    int captured;
    make_move(p, MOVE_E1G1, captured);
    // 0x20 is (0*8+2)<<4, the cell value for the white rook that castling moved to f1.
    EXPECT_EQ(p.board[sq("f1")], 0x20);
    EXPECT_EQ(p.board[sq("h1")], EMPTY_CELL);
    EXPECT_EQ(p.castling, BLACK_OO | BLACK_OOO);
    parse_fen("r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
    // The key after castling must equal the key parsed from the resulting position, with black to
    // move and only black's rights left.
    EXPECT_EQ(p.key, root_position.key);

    // Capturing the h8 rook removes black's short right.
    parse_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    p = root_position;
    make_move(p, make_move_code(sq("h1"), sq("h8")), captured);
    EXPECT_EQ(captured, ROOK);
    EXPECT_EQ(p.castling, WHITE_OOO | BLACK_OOO);
    EXPECT_EQ(p.key, compute_key(p));
    // The counter reads 1 after this capture, and also after the pawn double step below, so a
    // reset leaves it at 1.
    EXPECT_EQ(p.fifty, 1);

    // En passant reports no captured piece and removes the victim beside the pawn.
    parse_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    p = root_position;
    Position before = p;
    UndoBlock saved;
    save_undo(p, saved);
    Move ep = make_move_code(sq("e5"), sq("d6"));
    make_move(p, ep, captured);
    EXPECT_EQ(captured, EMPTY);
    EXPECT_EQ(p.board[sq("d5")], EMPTY_CELL);
    EXPECT_EQ(p.piece_count[BLACK][PAWN], 0);
    unmake_move(p, ep, captured, saved);
    EXPECT_TRUE(same_position(p, before));

    // Capture-promotion.
    parse_fen("2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    p = root_position;
    make_move(p, make_move_code(sq("b7"), sq("c8"), QUEEN), captured);
    EXPECT_EQ(captured, ROOK);
    EXPECT_EQ(p.material[WHITE], piece_value[QUEEN]);
    EXPECT_EQ(p.material[BLACK], 0);
    // With no pawn left on the board, the pawn key is zero.
    EXPECT_EQ(p.pawn_key, 0u);
    EXPECT_EQ(p.key, compute_key(p));
}

TEST_F(MakeMoveTest, FiftyCounterAndNullMoves) {
    parse_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 5 1");
    Position p = root_position;
    int captured = -1;
    make_move(p, make_move_code(sq("e2"), sq("e4")), captured);
    EXPECT_EQ(p.fifty, 1);
    // The square behind the double step is recorded; the black pawn on d4 could take there.
    EXPECT_EQ(p.ep_square, sq("e3"));
    EXPECT_EQ(captured, EMPTY);

    // A null move drops the en-passant square; taking it back restores square and key.
    Position before = p;
    make_null_move(p);
    EXPECT_EQ(p.ep_square, NO_SQUARE);
    // make_null_move leaves the counter alone, while the null move made through make_move below
    // raises it to 2.
    EXPECT_EQ(p.fifty, 1);
    EXPECT_EQ(p.key, compute_key(p));
    // The old en-passant square has to be passed in, because the null move erased it.
    unmake_null_move(p, before.ep_square);
    EXPECT_TRUE(same_position(p, before));

    // Through make_move the null move counts a ply and reports EMPTY.
    UndoBlock saved;
    save_undo(p, saved);
    captured = -1;
    make_move(p, NULL_MOVE, captured);
    EXPECT_EQ(captured, EMPTY);
    EXPECT_EQ(p.fifty, 2);
    // The side was black after e2e4, so the null move hands the move back to white.
    EXPECT_EQ(p.side, WHITE);
    EXPECT_EQ(p.key, compute_key(p));
    unmake_move(p, NULL_MOVE, captured, saved);
    EXPECT_TRUE(same_position(p, before));
}

}  // namespace
