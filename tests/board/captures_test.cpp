#include <gtest/gtest.h>

#include <cstring>

#include "board/captures.h"
#include "board/move_check.h"
#include "tests/board/gen_test_support.h"

namespace {

// Table differences start at zero, so that the scores show the bonuses alone.
class CapturesTest : public OrderTablesTest {
protected:
    void SetUp() override {
        OrderTablesTest::SetUp();
        std::memset(order_pst, 0, sizeof order_pst);
    }

    struct Listed {
        std::string moves;
        std::vector<int> scores;
    };
    static Listed captures(const char* fen) {
        Position p = position_from_fen(fen);
        MoveEntry list[MAX_MOVES];
        int n = gen_captures(p, list, p.occupied[p.side ^ 1]);
        EXPECT_EQ(p.move_list, list);
        EXPECT_EQ(p.move_count, n);
        Listed out{joined(list_texts(list, n)), {}};
        for (int i = 0; i < n; i++) out.scores.push_back(list[i].score);
        return out;
    }
};

// Every kind of mover once: king, knight, bishop, rook, queen, pawn captures in
// both directions (en passant and a promoting capture among them), then pushes.
const char* const MIXED = "n6k/pP5b/2P2q2/3pP3/2B4Q/8/3n2Pb/RN2K3 w - d6 0 1";

TEST_F(CapturesTest, OrderAndScores) {
    Listed l = captures(MIXED);
    EXPECT_EQ(l.moves, "e1d2 b1d2 c4d5 a1a7 h4h2 h4f6 h4h7 e5d6 b7a8q e5f6 g2g3 c6c7 b7b8q");
    std::vector<int> want = {325 - 10, 325 - 3, 100 - 4, 100 - 5, 335 - 9, 975 - 9, 335 - 9,
                             100, 325 + 975, 975, 0, 0, 975};
    EXPECT_EQ(l.scores, want);

    // The mover's table difference is added to every bonus.
    order_pst[QUEEN][WHITE][sq("f6")] = 5;
    order_pst[QUEEN][WHITE][sq("h4")] = -2;
    order_pst[PAWN][WHITE][sq("a8")] = 9;
    order_pst[PAWN][WHITE][sq("b7")] = 4;
    order_pst[PAWN][WHITE][sq("d6")] = 3;
    order_pst[PAWN][WHITE][sq("e5")] = 1;
    l = captures(MIXED);
    EXPECT_EQ(l.scores[5], 975 - 9 + 7);
    EXPECT_EQ(l.scores[7], 100 + 2);
    EXPECT_EQ(l.scores[8], 325 + 975 + 5);

    // From three plies on, only the quiet pushes take their history value.
    history_table[sq("g2") * 64 + sq("g3")] = 1234;
    history_table[sq("c6") * 64 + sq("c7")] = -77;
    iteration_depth = 768;
    l = captures(MIXED);
    EXPECT_EQ(l.scores[10], 1234);
    EXPECT_EQ(l.scores[11], -77);
    EXPECT_EQ(l.scores[12], 975 - 4);  // a promotion keeps its table difference
    EXPECT_EQ(l.scores[0], 325 - 10);
}

TEST_F(CapturesTest, BishopTrapAndSeventhRankPushes) {
    struct Case {
        const char* fen;
        const char* moves;
    } cases[] = {
        {"4k3/8/8/8/8/8/6Pb/4K3 w - - 0 1", "g2g3"},
        {"4k3/8/8/8/8/7b/6P1/4K3 w - - 0 1", "g2h3 g2g4"},
        {"4k3/8/8/8/8/8/6P1/4K3 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/1P6/b3K3 w - - 0 1", ""},
        {"4k3/8/8/8/8/8/bP6/4K3 w - - 0 1", "b2b3"},
        {"4k3/8/8/8/8/b7/1P6/4K3 w - - 0 1", "b2a3 b2b4"},
        {"4k2b/8/8/5P2/8/8/8/4K3 w - - 0 1", "f5f6"},
        {"b3k3/8/8/2P5/8/8/8/4K3 w - - 0 1", "c5c6"},
        {"4k3/8/8/2P2P2/8/8/8/4K3 w - - 0 1", ""},
        {"4k3/8/4P3/8/8/8/8/4K3 w - - 0 1", "e6e7"},
        {"4k3/6pB/8/8/8/8/8/4K3 b - - 0 1", "g7g6"},
        {"4k3/8/8/8/8/8/6p1/K6B b - - 0 1", "g2h1q g2g1q"},
        {"4k3/8/8/8/8/5p2/8/K6B b - - 0 1", "f3f2"},
        {"4k3/8/8/8/5p2/8/8/K6B b - - 0 1", "f4f3"},
        {"4k3/8/8/8/5p2/8/8/K7 b - - 0 1", ""},
        {"4k3/8/8/8/8/8/2p5/K7 b - - 0 1", "c2c1q"},
    };
    for (const Case& c : cases) EXPECT_EQ(captures(c.fen).moves, c.moves) << c.fen;
}

TEST_F(CapturesTest, OnlyTacticalMovesAgainstEnemyPieces) {
    // Over many positions: every entry fits, every non-pawn move captures, and
    // promotions are queens only.
    long entries = 0;
    for (const std::string& fen : sample_fens()) {
        Position p = position_from_fen(fen.c_str());
        long budget = 200;
        walk_tree(p, 3, [&](Position& q) {
            if (side_in_check(q)) return;
            MoveEntry list[MAX_MOVES];
            int n = gen_captures(q, list, q.occupied[q.side ^ 1]);
            for (int i = 0; i < n; i++) {
                Move m = list[i].move;
                entries++;
                ASSERT_EQ(is_pseudo_legal(q, m), 1) << fen;
                int promotion = move_promotion(m);
                ASSERT_TRUE(promotion == 0 || promotion == QUEEN);
                if (piece_on(q, move_from(m)) != PAWN) {
                    ASSERT_TRUE(is_capture(q, m)) << move_text(m);
                }
            }
        }, budget);
    }
    EXPECT_GT(entries, 1000);
}

}  // namespace
