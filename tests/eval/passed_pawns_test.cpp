#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/passed_pawns.h"
#include "tests/eval/eval_support.h"

namespace {

class PassedPawnTest : public ::testing::Test {
protected:
    void SetUp() override { init_eval_defaults(); }
    void TearDown() override { init_eval_defaults(); }

    // A position with the pawn maps of the approximation in place.
    static Position prepared(const char* fen) {
        Position p = position_of(fen);
        eval_approx(p);
        return p;
    }
    static bool passed(const Position& p, int colour, const char* square) {
        u64 out[2];
        find_passed_pawns(p, out);
        return (out[colour] >> sq(square)) & 1;
    }
};

TEST_F(PassedPawnTest, WhichPawnsArePassed) {
    EXPECT_FALSE(passed(prepared("4k3/p7/8/1P6/8/8/8/4K3 w - - 0 1"), WHITE, "b5"));  // a7 covers b6
    EXPECT_TRUE(passed(prepared("4k3/8/8/pP6/8/8/8/4K3 w - - 0 1"), WHITE, "b5"));    // a5 covers b4 only
    // Attacked on its own square by d5, nothing ahead on the e-file: passed, and so is d5.
    Position p = prepared("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(passed(p, WHITE, "e4"));
    EXPECT_TRUE(passed(p, BLACK, "d5"));
    EXPECT_FALSE(passed(prepared("4k3/8/4p3/8/4P3/8/8/4K3 w - - 0 1"), WHITE, "e4"));
    EXPECT_FALSE(passed(prepared("4k3/8/4p3/8/4P3/8/8/4K3 w - - 0 1"), BLACK, "e6"));
    EXPECT_TRUE(passed(prepared("4k3/8/8/8/4P3/4p3/8/4K3 w - - 0 1"), WHITE, "e4"));  // e3 is behind it
    EXPECT_TRUE(passed(prepared("4k3/8/8/8/3P4/8/4p3/K7 b - - 0 1"), BLACK, "e2"));   // d4 is behind it
    EXPECT_FALSE(passed(prepared("4k3/8/8/8/4p3/8/3P4/K7 b - - 0 1"), BLACK, "e4"));  // d2 covers e3
    // The approximation fills the same sets.
    Position q = prepared("8/1P4k1/8/8/8/6K1/p7/8 w - - 0 60");
    u64 out[2];
    find_passed_pawns(q, out);
    EXPECT_EQ(q.e.passed[WHITE], out[WHITE]);
    EXPECT_EQ(q.e.passed[BLACK], out[BLACK]);
    EXPECT_EQ(out[WHITE], u64(1) << sq("b7"));
    EXPECT_EQ(out[BLACK], u64(1) << sq("a2"));
}

TEST_F(PassedPawnTest, ValueOfOnePasser) {
    const struct {
        const char* fen;
        const char* square;
        int colour;
        i32 value;
    } cases[] = {
        {"k7/4n3/4P3/8/8/8/8/4K3 w - - 0 1", "e6", WHITE, 60},   // blocked: 80 x 3 / 4
        {"k7/4n3/4P3/3P4/8/8/8/4K3 w - - 0 1", "e6", WHITE, 75}, // then supported: 60 x 5 / 4
        {"k7/3P4/2P5/8/8/8/8/4K3 w - - 0 1", "d7", WHITE, 150},  // front square supported
        {"k7/4N3/4P3/8/8/8/8/4K3 w - - 0 1", "e6", WHITE, 80},   // own piece in front: no cut
        {"8/4k3/4P3/8/8/8/8/4K3 w - - 0 1", "e6", WHITE, 60},    // the enemy king cuts
        {"4k3/8/8/8/8/4p3/8/4K3 w - - 0 1", "e3", BLACK, 80},
        {"4k3/8/8/8/8/2p5/3p4/K7 b - - 0 1", "d2", BLACK, 150},  // c3 supports it
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e2", WHITE, 10},
    };
    for (const auto& c : cases) {
        Position p = prepared(c.fen);
        EXPECT_EQ(score_passer(p, sq(c.square), c.colour), c.value) << c.fen;
    }
}

// A pawn on its last rank (only a FEN can put it there) has no front square.
TEST_F(PassedPawnTest, PawnOnTheLastRankHasNoFrontSquare) {
    Position p = prepared("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(score_passer(p, sq("a8"), WHITE), 0);
    EXPECT_EQ(score_passer(p, sq("h1"), BLACK), 0);
}

TEST_F(PassedPawnTest, WeightedBalance) {
    Position p = prepared("4k3/8/8/8/8/2p5/3p4/K7 b - - 0 1");
    p.e.passed[WHITE] = 0;
    p.e.passed[BLACK] = u64(1) << sq("d2");
    EXPECT_EQ(eval_passed_pawns(p), -150);
    option_table[OPTION_PASSERS].current = 119;  // weight 76
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(eval_passed_pawns(p), -178);
    option_table[OPTION_PASSERS].current = 0;
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(eval_passed_pawns(p), 0);
}

}  // namespace
