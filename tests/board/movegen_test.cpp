#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/captures.h"
#include "board/move_check.h"
#include "board/movegen.h"
#include "tests/board/gen_test_support.h"

namespace {

class MovegenTest : public OrderTablesTest {
protected:
    std::string pseudo(const char* fen) {
        Position p = position_from_fen(fen);
        MoveEntry list[MAX_MOVES];
        int n = gen_moves(p, list);
        EXPECT_EQ(p.move_list, list);
        EXPECT_EQ(p.move_count, n);
        return joined(list_texts(list, n));
    }
};

TEST_F(MovegenTest, StartPositionOrder) {
    EXPECT_EQ(pseudo(START_FEN),
              "g1h3 g1f3 b1c3 b1a3 h2h3 g2g3 f2f3 e2e3 d2d3 c2c3 b2b3 a2a3 "
              "h2h4 g2g4 f2f4 e2e4 d2d4 c2c4 b2b4 a2a4");
    // Black's pushes come in ascending target order too: double steps (rank 5) first.
    EXPECT_EQ(pseudo("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
              "g8h6 g8f6 b8c6 b8a6 h7h5 g7g5 f7f5 e7e5 d7d5 c7c5 b7b5 a7a5 "
              "h7h6 g7g6 f7f6 e7e6 d7d6 c7c6 b7b6 a7a6");
}

TEST_F(MovegenTest, PieceOrderPromotionsAndEnPassant) {
    // King, knight, bishop, rook, queen, then pawn captures toward the a-file,
    // toward the h-file, then pushes; promotions give Q, R, B, N in a row; the
    // en-passant capture stands at its target among its direction's captures.
    const char* fen = "r3k3/1P6/8/3pP3/8/6N1/8/Q3K2R w K d6 0 1";
    EXPECT_EQ(pseudo(fen),
              "e1f1 e1d1 e1f2 e1e2 e1d2 "
              "g3f1 g3e2 g3e4 g3h5 g3f5 "
              "h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 "
              "a1d1 a1c1 a1b1 a1b2 a1a2 a1c3 a1a3 a1d4 a1a4 a1a5 a1a6 a1a7 a1a8 "
              "e5d6 b7a8q b7a8r b7a8b b7a8n "
              "e5e6 b7b8q b7b8r b7b8b b7b8n "
              "e1g1");
}

TEST_F(MovegenTest, KingKeepsAwayFromTheEnemyKingOnly) {
    // The black king on e3 covers d2, e2, f2 (so the knight on d2 is not
    // taken); f1 is attacked by that knight but is listed.
    std::string s = pseudo("8/8/8/8/8/4k3/3n4/4K3 w - - 0 1");
    EXPECT_EQ(s, "e1f1 e1d1");
}

TEST_F(MovegenTest, CastlingRules) {
    struct Case {
        const char* fen;
        bool king_side, queen_side;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true},
        {"r3k2r/8/8/8/8/8/8/RN2K1NR w KQkq - 0 1", false, false},   // b1 and g1 occupied
        {"r3k1r1/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true},      // g1 attacked
        {"r3kr2/8/8/8/8/8/8/R3K2R w KQq - 0 1", false, true},       // f1 attacked
        {"1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, true},       // b1 attacked: irrelevant
        {"2r1k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false},      // c1 attacked
        {"3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false},       // d1 attacked
    };
    for (const Case& c : cases) {
        std::string s(1, ' ');
        s.append(pseudo(c.fen)).push_back(' ');
        EXPECT_EQ(s.find(" e1g1 ") != std::string::npos, c.king_side) << c.fen;
        EXPECT_EQ(s.find(" e1c1 ") != std::string::npos, c.queen_side) << c.fen;
    }
    // Black castles king side first, then queen side, at the end of the list.
    std::string b = pseudo("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
    EXPECT_EQ(b.substr(b.size() - 9), "e8g8 e8c8");
}

TEST_F(MovegenTest, OrderingScores) {
    // Table difference with bonus 0, or the history value for quiet moves from
    // three plies of iteration depth on.
    order_pst[KNIGHT][WHITE][sq("f3")] = 7;
    order_pst[KNIGHT][WHITE][sq("g1")] = -3;
    order_pst[PAWN][WHITE][sq("d5")] = 11;
    order_pst[PAWN][WHITE][sq("e4")] = 2;
    order_pst[PAWN][WHITE][sq("b8")] = 40;
    order_pst[PAWN][WHITE][sq("b7")] = 1;
    history_table[sq("g1") * 64 + sq("f3")] = 555;
    history_table[sq("e4") * 64 + sq("d5")] = 777;
    history_table[sq("b7") * 64 + sq("b8")] = 999;
    const char* fen = "4k3/1P6/8/3p4/4P3/8/8/4K1N1 w - - 0 1";

    auto score_of = [&](const char* move) {
        Position p = position_from_fen(fen);
        MoveEntry list[MAX_MOVES];
        int n = gen_moves(p, list);
        for (int i = 0; i < n; i++)
            if (list[i].move == mv(move)) return int(list[i].score);
        ADD_FAILURE() << move << " not generated";
        return 0;
    };
    for (int depth : {0, 767}) {
        iteration_depth = depth;
        EXPECT_EQ(score_of("g1f3"), 10);
        EXPECT_EQ(score_of("e4d5"), 9);
        EXPECT_EQ(score_of("b7b8q"), 39);
    }
    iteration_depth = 768;
    EXPECT_EQ(score_of("g1f3"), 555);
    EXPECT_EQ(score_of("e4d5"), 9);     // a capture keeps the table difference
    EXPECT_EQ(score_of("b7b8n"), 39);   // so does a promotion
    EXPECT_EQ(score_of("e4e5"), history_table[sq("e4") * 64 + sq("e5")]);

    // add_move applies the same rule and its bonus, and honours the list bound.
    Position p = position_from_fen(fen);
    MoveEntry list[MAX_MOVES];
    p.move_list = list;
    p.move_count = 0;
    iteration_depth = 0;
    add_move(p, KNIGHT, sq("g1"), sq("f3"), 0, 100);
    iteration_depth = 768;
    add_move(p, KNIGHT, sq("g1"), sq("f3"), 0, 100);
    add_move(p, PAWN, sq("e4"), sq("d5"), 0, 5);
    ASSERT_EQ(p.move_count, 3);
    EXPECT_EQ(list[0].score, 110);
    EXPECT_EQ(list[1].score, 555);
    EXPECT_EQ(list[2].score, 14);
    p.move_count = MAX_MOVES;
    add_move(p, KNIGHT, sq("g1"), sq("f3"), 0, 0);
    EXPECT_EQ(p.move_count, MAX_MOVES);
}

TEST_F(MovegenTest, RepeatedCallsGiveTheSameList) {
    for (const std::string& fen : sample_fens()) {
        Position p = position_from_fen(fen.c_str());
        if (side_in_check(p)) continue;
        MoveEntry a[MAX_MOVES], b[MAX_MOVES];
        int na = gen_moves(p, a), nb = gen_moves(p, b);
        ASSERT_EQ(na, nb);
        for (int i = 0; i < na; i++) {
            EXPECT_EQ(a[i].move, b[i].move);
            EXPECT_EQ(a[i].score, b[i].score);
        }
    }
}

TEST_F(MovegenTest, ListsNeverRunPastTheirEnd) {
    // Over 256 pseudo-legal queen moves, material the FEN reader refuses.
    Position p = placed_position(
        "qqqqqqqq"
        "q......q"
        "q......q"
        "q......q"
        "q......q"
        "qq.....q"
        "PPq....q"
        "KPqqqqqk",
        BLACK);
    ASSERT_EQ(p.piece_count[BLACK][QUEEN], 26);
    MoveEntry guarded[MAX_MOVES + 4];
    for (MoveEntry& e : guarded) e = {0xABCD, 0x1234};
    auto untouched_tail = [&] {
        for (int i = MAX_MOVES; i < MAX_MOVES + 4; i++)
            if (guarded[i].move != 0xABCD || guarded[i].score != 0x1234) return false;
        return true;
    };
    // A full list keeps the first entries of the generation order: the king's
    // moves, then each queen's (lowest square first) onto its targets lowest
    // first. The list fills up part way through one queen's moves.
    auto kept_in_order = [&](u64 king_targets, u64 targets) {
        std::vector<Move> expected;
        const int k = p.king_square[BLACK];
        for (u64 t = king_targets; t;) expected.push_back(make_move_code(k, pop_lsb(t)));
        for (u64 q = p.pieces[BLACK][QUEEN]; q;) {
            const int s = pop_lsb(q);
            for (u64 t = get_queen_attacks(s, all_occupied(p)) & targets; t;)
                expected.push_back(make_move_code(s, pop_lsb(t)));
        }
        // The cut must fall inside one queen's moves.
        if (expected.size() <= MAX_MOVES || move_from(expected[MAX_MOVES - 1]) != move_from(expected[MAX_MOVES]))
            return false;
        for (int i = 0; i < MAX_MOVES; i++)
            if (guarded[i].move != expected[i]) return false;
        return true;
    };
    const u64 king_reach = king_attacks[p.king_square[BLACK]] & ~king_attacks[p.king_square[WHITE]];
    EXPECT_EQ(gen_moves(p, guarded), MAX_MOVES);
    EXPECT_TRUE(untouched_tail());
    EXPECT_TRUE(kept_in_order(king_reach & ~p.occupied[BLACK], ~p.occupied[BLACK]));
    for (int i = 0; i < MAX_MOVES; i++) EXPECT_EQ(is_pseudo_legal(p, guarded[i].move), 1);
    EXPECT_EQ(gen_legal_moves(0, p, guarded), MAX_MOVES);
    EXPECT_TRUE(untouched_tail());
    EXPECT_EQ(count_legal_moves(p), MAX_MOVES);
    // With every square not of its own as target set, the capture generator
    // lists every queen move too.
    EXPECT_EQ(gen_captures(p, guarded, ~p.occupied[BLACK]), MAX_MOVES);
    EXPECT_TRUE(untouched_tail());
    // Without the pawn on b1 as a target the cut falls inside a queen's moves.
    const u64 but_b1 = ~p.occupied[BLACK] & ~(u64(1) << 6);
    EXPECT_EQ(gen_captures(p, guarded, but_b1), MAX_MOVES);
    EXPECT_TRUE(kept_in_order(king_reach & p.occupied[WHITE], but_b1));
}

}  // namespace
