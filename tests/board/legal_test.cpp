#include <gtest/gtest.h>

#include <algorithm>

#include "board/move_check.h"
#include "board/movegen.h"
#include "tests/board/gen_test_support.h"

namespace {

class LegalTest : public ::testing::Test {
protected:
    void SetUp() override { init_generator_tables_once(); }

    static std::string legal(const char* fen) {
        Position p = position_from_fen(fen);
        MoveEntry list[MAX_MOVES];
        int n = gen_legal_moves(0, p, list);
        EXPECT_EQ(count_legal_moves(p), n) << fen;
        return joined(list_texts(list, n));
    }
    // The legal moves of the piece on one square, in list order.
    static std::string legal_from(const char* fen, const char* square) {
        Position p = position_from_fen(fen);
        MoveEntry list[MAX_MOVES];
        int n = gen_legal_moves(0, p, list);
        std::vector<std::string> out;
        for (int i = 0; i < n; i++)
            if (move_from(list[i].move) == sq(square)) out.push_back(move_text(list[i].move));
        return joined(out);
    }
};

// Every move code that fits the position and leaves the mover's king safe.
std::vector<Move> brute_force_legal(Position& p) {
    std::vector<Move> out;
    for (u64 b = p.occupied[p.side]; b;) {
        int from = pop_lsb(b);
        for (int to = 0; to < 64; to++) {
            for (int promotion = 0; promotion <= KNIGHT; promotion++) {
                Move m = make_move_code(from, to, promotion);
                if (!is_pseudo_legal(p, m)) continue;
                UndoBlock saved;
                save_undo(p, saved);
                int mover = p.side, captured;
                make_move(p, m, captured);
                bool ok = !is_attacked(p, p.side, p.king_square[mover]);
                unmake_move(p, m, captured, saved);
                if (ok) out.push_back(m);
            }
        }
    }
    return out;
}

TEST_F(LegalTest, AgreesWithBruteForceAndWithThePseudoLegalOrder) {
    long positions = 0;
    for (const std::string& fen : sample_fens()) {
        Position p = position_from_fen(fen.c_str());
        long budget = 300;
        walk_tree(p, 3, [&](Position& q) {
            positions++;
            MoveEntry list[MAX_MOVES];
            int n = gen_legal_moves(0, q, list);
            ASSERT_EQ(count_legal_moves(q), n);
            std::vector<Move> got;
            for (int i = 0; i < n; i++) got.push_back(list[i].move);
            std::vector<Move> want = brute_force_legal(q);
            std::vector<Move> got_sorted = got;
            std::sort(got_sorted.begin(), got_sorted.end());
            std::sort(want.begin(), want.end());
            ASSERT_EQ(got_sorted, want) << fen;

            if (side_in_check(q)) {
                // In check the evasion generator gives the same list.
                MoveEntry ev[MAX_MOVES];
                int m = gen_evasions(q, ev);
                ASSERT_EQ(m, n);
                for (int i = 0; i < n; i++) ASSERT_EQ(ev[i].move, list[i].move);
                // King moves come after all others.
                bool king_seen = false;
                for (int i = 0; i < n; i++) {
                    bool king = move_from(list[i].move) == q.king_square[q.side];
                    ASSERT_FALSE(king_seen && !king) << fen;
                    king_seen |= king;
                }
            } else {
                // Without check: the pseudo-legal list minus the illegal moves, in order.
                MoveEntry pl[MAX_MOVES];
                int m = gen_moves(q, pl);
                std::vector<Move> filtered;
                for (int i = 0; i < m; i++)
                    if (std::find(want.begin(), want.end(), pl[i].move) != want.end()) filtered.push_back(pl[i].move);
                ASSERT_EQ(filtered, got) << fen;
            }
        }, budget);
    }
    EXPECT_GT(positions, 2000);
}

TEST_F(LegalTest, PinsAlongEveryLine) {
    struct Case {
        const char* fen;
        const char* square;
        const char* moves;
    } cases[] = {
        // file
        {"4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2", "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8"},
        {"4r2k/8/8/8/8/8/4Q3/4K3 w - - 0 1", "e2", "e2e3 e2e4 e2e5 e2e6 e2e7 e2e8"},
        {"4r2k/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2", ""},
        {"4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", ""},
        {"4r2k/8/8/8/8/3p1p2/4P3/4K3 w - - 0 1", "e2", "e2e3 e2e4"},
        // rank
        {"7k/8/8/8/8/8/8/r1R1K3 w - - 0 1", "c1", "c1d1 c1b1 c1a1"},
        {"7k/8/8/8/8/8/8/r1B1K3 w - - 0 1", "c1", ""},
        {"7k/8/8/2b5/r2PK3/8/8/8 w - - 0 1", "d4", ""},
        // diagonal (parallel to h1-a8)
        {"7k/8/8/b7/8/8/3B4/4K3 w - - 0 1", "d2", "d2c3 d2b4 d2a5"},
        {"7k/8/8/b7/8/8/3Q4/4K3 w - - 0 1", "d2", "d2c3 d2b4 d2a5"},
        {"7k/8/8/b7/8/8/3R4/4K3 w - - 0 1", "d2", ""},
        {"7k/8/8/b7/8/8/3N4/4K3 w - - 0 1", "d2", ""},
        {"7k/8/8/8/8/2b1n3/3P4/4K3 w - - 0 1", "d2", "d2c3"},
        // anti-diagonal (parallel to a1-h8)
        {"7k/8/8/8/7b/8/5B2/4K3 w - - 0 1", "f2", "f2g3 f2h4"},
        {"7k/8/8/8/7q/8/5R2/4K3 w - - 0 1", "f2", ""},
        {"7k/8/8/8/8/4n1b1/5P2/4K3 w - - 0 1", "f2", "f2g3"},
        // black pieces pinned the same way
        {"4k3/4r3/8/8/8/8/8/4R2K b - - 0 1", "e7", "e7e1 e7e2 e7e3 e7e4 e7e5 e7e6"},
        {"4k3/3p4/8/1B6/8/8/8/7K b - - 0 1", "d7", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(legal_from(c.fen, c.square), c.moves) << c.fen;
}

TEST_F(LegalTest, Evasions) {
    struct Case {
        const char* fen;
        const char* moves;
    } cases[] = {
        // Double check: king moves only, though the rook could take the knight.
        {"4r2k/8/8/8/8/R2n4/8/4K3 w - - 0 1", "e1f1 e1d1 e1d2"},
        // Single check: the free knight blocks, the pinned one does not.
        {"4r2k/8/8/b7/8/2N3N1/8/4K3 w - - 0 1", "g3e2 g3e4 e1f1 e1d1 e1f2 e1d2"},
        // A checking pawn taken en passant, or by the king.
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "e4d3 c5d4 c5c4 c5b4 c5d5 c5b5 c5d6 c5c6 c5b6"},
        // Not when the checking pawn shields the king from a bishop.
        {"4k3/8/1b6/1Pp5/3K4/8/8/8 w - c6 0 1", "d4e3 d4d3 d4c3 d4e4 d4c4 d4e5 d4d5"},
        // No step back along the checking file; the undefended checker may be taken.
        {"4r2k/8/8/8/8/8/4K3/8 w - - 0 1", "e2f1 e2d1 e2f2 e2d2 e2f3 e2d3"},
        {"7k/8/8/8/8/4r3/4K3/8 w - - 0 1", "e2f1 e2d1 e2f2 e2d2 e2e3"},
        {"7k/8/8/8/8/r3r3/4K3/8 w - - 0 1", "e2f1 e2d1 e2f2 e2d2"},
        // Checkers on both sides of the king guard each other through its square.
        {"8/8/8/8/8/8/8/3RkR1K b - - 0 1", "e1e2"},
        {"8/8/8/8/8/8/8/3QkQ1K b - - 0 1", ""},
        // Interpositions by pawns: single and double steps, a capture promoting.
        {"3r3k/4P3/8/8/8/8/5P2/3K4 w - - 0 1", "e7d8q e7d8r e7d8b e7d8n d1e1 d1c1 d1e2 d1c2"},
        {"7k/8/8/b7/8/8/2P5/4K3 w - - 0 1", "c2c3 e1f1 e1d1 e1f2 e1e2"},
        {"7k/8/8/8/8/3n4/2P1P3/4K3 w - - 0 1", "e2d3 c2d3 e1f1 e1d1 e1d2"},
        {"7k/8/8/8/7q/8/6P1/4K3 w - - 0 1", "g2g3 e1f1 e1d1 e1e2 e1d2"},
        // Mate and double-check mate give nothing.
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", ""},
        {"7k/8/8/8/8/2n5/2PPP3/r2K4 w - - 0 1", ""},
    };
    for (const Case& c : cases) {
        Position p = position_from_fen(c.fen);
        ASSERT_TRUE(side_in_check(p)) << c.fen;
        MoveEntry list[MAX_MOVES];
        int n = gen_evasions(p, list);
        EXPECT_EQ(joined(list_texts(list, n)), c.moves) << c.fen;
        EXPECT_EQ(legal(c.fen), c.moves) << c.fen;
    }
}

TEST_F(LegalTest, EnPassantThatUncoversTheKing) {
    // Both pawns leave the king's rank: the rook on h5 would give check.
    EXPECT_EQ(legal_from("4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1", "b5"), "b5b6");
    EXPECT_EQ(legal_from("4k3/8/7r/KPp5/8/8/8/8 w - c6 0 1", "b5"), "b5c6 b5b6");
    // The victim shields the king along a diagonal.
    EXPECT_EQ(legal_from("4k3/1b6/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5"), "e5e6");
    EXPECT_EQ(legal_from("4k3/8/8/3pP3/8/8/6K1/8 w - d6 0 1", "e5"), "e5d6 e5e6");
    // The capturing pawn pinned on a diagonal may take only along that diagonal.
    EXPECT_EQ(legal_from("7k/6b1/8/3pP3/8/2K5/8/8 w - d6 0 1", "e5"), "");
    EXPECT_EQ(legal_from("7k/2b5/8/3pP3/8/6K1/8/8 w - d6 0 1", "e5"), "e5d6");
}

TEST_F(LegalTest, StalemateAndTheNullList) {
    EXPECT_EQ(legal("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"), "");
    Position p = position_from_fen(START_FEN);
    MoveEntry list[MAX_MOVES];
    p.move_list = list;
    p.move_count = 7;
    EXPECT_EQ(gen_legal_moves(0, p, nullptr), 0);
    EXPECT_EQ(p.move_list, list);
    EXPECT_EQ(p.move_count, 7);
}

}  // namespace
