#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "tests/eval/eval_support.h"

namespace {

constexpr i32 SENTINEL = 12345;

class EvaluateTest : public ::testing::Test {
protected:
    void SetUp() override { init_eval_defaults(); }
    void TearDown() override { init_eval_defaults(); }

    // eval_lazy, reporting whether the full evaluation ran (it clears the piece counters).
    static i32 lazy(Position& p, i32 alpha, i32 beta, bool* full) {
        p.e.patterns[WHITE] = SENTINEL;
        const i32 v = eval_lazy(p, alpha, beta);
        *full = p.e.patterns[WHITE] != SENTINEL;
        return v;
    }
};

TEST_F(EvaluateTest, PhaseBlend) {
    Position start = position_of(START_FEN);
    EXPECT_EQ(game_phase(start), 24);
    EXPECT_EQ(blend_phase(start, 37, -90), 37);
    Position pawns = position_of("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1");
    EXPECT_EQ(game_phase(pawns), 0);
    EXPECT_EQ(blend_phase(pawns, 37, -90), -90);
    // A third queen leaves the phase at its cap.
    Position queens = position_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    queens.piece_count[WHITE][QUEEN] = 2;
    EXPECT_EQ(game_phase(queens), 24);
    Position half = position_of("r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w - - 0 1");
    EXPECT_EQ(game_phase(half), 12);
    EXPECT_EQ(blend_phase(half, -7, 0), -3);  // -84 / 24 truncates toward zero
    EXPECT_EQ(blend_phase(half, 100, -100), 0);
}

TEST_F(EvaluateTest, EarlyModesSkipTheRest) {
    // Final: the balance alone, no tempo.
    Position knights = position_of("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
    EXPECT_EQ(eval_approx(knights), 1);
    knights.side = BLACK;
    EXPECT_EQ(eval_approx(knights), -1);
    bool full = true;
    EXPECT_EQ(lazy(knights, -5, 5, &full), -1);
    EXPECT_FALSE(full);

    // Material: the tempo for the side to move and nothing else.
    Position qr = position_of("3rk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_EQ(eval_approx(qr), 610);
    EXPECT_EQ(qr.e.null_ok, 0);
    EXPECT_EQ(lazy(qr, 600, 620, &full), 610);
    EXPECT_FALSE(full);
    qr.side = BLACK;
    EXPECT_EQ(eval_approx(qr), -590);

    // Approximation: returned even inside the window.
    Position rb = position_of("3rk3/ppp5/8/8/8/8/8/2BRK3 w - - 0 1");
    const i32 a = eval_approx(rb);
    ASSERT_EQ(rb.e.mode, EVAL_APPROX);
    EXPECT_EQ(lazy(rb, a - 1, a + 1, &full), a);
    EXPECT_FALSE(full);
}

TEST_F(EvaluateTest, LazyWindowIsInclusive) {
    Position p = position_of(START_FEN);
    const i32 a = eval_approx(p);
    EXPECT_EQ(a, 10);  // everything cancels but the tempo
    const i32 m = 300;
    bool full = false;
    lazy(p, a + m, a + m + 1, &full);
    EXPECT_TRUE(full);
    lazy(p, a + m + 1, a + m + 2, &full);
    EXPECT_FALSE(full);
    lazy(p, a - m - 1, a - m, &full);
    EXPECT_TRUE(full);
    lazy(p, a - m - 2, a - m - 1, &full);
    EXPECT_FALSE(full);
    option_table[OPTION_LAZY_MARGIN].current = 0;
    lazy(p, a, a + 1, &full);
    EXPECT_TRUE(full);
    lazy(p, a + 1, a + 2, &full);
    EXPECT_FALSE(full);
}

TEST_F(EvaluateTest, LazyAlphaLimitAndFiftyMoveDamping) {
    // White a knight up: a clear score to damp.
    Position p = position_of("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const i32 base = eval_lazy(p, -32000, 32000);
    ASSERT_GT(base, 300);
    const i32 approx = eval_approx(p);

    p.fifty = 90;
    bool full = true;
    EXPECT_EQ(lazy(p, 1201, 1202, &full), approx);  // no full evaluation, no damping
    EXPECT_FALSE(full);
    EXPECT_EQ(lazy(p, 1200, 1201, &full), 10 * approx / 25);
    EXPECT_FALSE(full);

    const struct {
        int fifty;
        i32 expected;
    } cases[] = {
        {0, base}, {75, base}, {76, base * 24 / 25}, {90, base * 10 / 25}, {99, base / 25},
        {100, 0},  {101, 0},   {150, 0},  // past 100 the factor stays at 0, never negative
    };
    for (const auto& c : cases) {
        p.fifty = c.fifty;
        EXPECT_EQ(eval_lazy(p, -32000, 32000), c.expected) << c.fifty;
    }

    // A value given by the search is only damped.
    p.fifty = 80;
    EXPECT_EQ(eval_lazy(p, 0, 0, 1, 250), 200);
    EXPECT_EQ(eval_lazy(p, 0, 0, 1, -251), -200);
    p.fifty = 120;
    EXPECT_EQ(eval_lazy(p, 0, 0, 1, 250), 0);
    EXPECT_EQ(scale_by_fifty(-77, 76), -73);
}

TEST_F(EvaluateTest, EvaluateChoosesTheEnding) {
    // Kings and pawns: 5/4 of tempo, pawns, square values, passer, pawn
    // structure (the lone pawn is weak: -14) and wing terms.
    Position kp = position_of("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    eval_approx(kp);
    ASSERT_EQ(kp.e.endgame, 1);
    EXPECT_EQ(evaluate(kp), 5 * (10 + 120 + 10 - 14) / 4);
    EXPECT_EQ(evaluate(kp), eval_pawn_ending(kp));

    // No pawns: tempo, material, blended square values and the mating term.
    Position kbnk = position_of("8/8/8/8/8/8/2K5/k2B1N2 w - - 0 1");
    eval_approx(kbnk);
    EXPECT_EQ(kbnk.e.material_score, 936);
    EXPECT_EQ(evaluate(kbnk), 10 + 936 + 16 - 180);
    EXPECT_EQ(evaluate(kbnk), eval_pawnless(kbnk));

    // 1309 of material for one side: no endgame, so the opposite bishops do not halve.
    Position heavy = position_of("4kb2/pppp4/8/8/8/8/PPPP4/3QKB2 w - - 0 1");
    eval_approx(heavy);
    EXPECT_EQ(heavy.e.endgame, 0);
}

TEST_F(EvaluateTest, TempoIsScaledWithTheEnding) {
    // Opposite bishops, everything else symmetric: only the tempo is left, halved.
    Position p = position_of("4kb2/pppp4/8/8/8/8/PPPP4/4KB2 w - - 0 1");
    EXPECT_EQ(eval_approx(p), 5);
    EXPECT_EQ(evaluate(p), 5);
    p.side = BLACK;
    EXPECT_EQ(eval_approx(p), 5);
    EXPECT_EQ(evaluate(p), 5);
    // Kings and pawns: the tempo is multiplied by 5/4.
    Position q = position_of("4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1");
    eval_approx(q);
    EXPECT_EQ(evaluate(q), 12);
}

TEST_F(EvaluateTest, PassedPawnsEnterBothSums) {
    Position p = position_of("8/1P4k1/8/8/8/6K1/8/8 w - - 0 1");
    eval_approx(p);
    EXPECT_EQ(p.e.passer_score, 120);
    EXPECT_EQ(p.e.mg - (p.pcsq_mg[WHITE] - p.pcsq_mg[BLACK]) - p.e.pawn_mg, 120);
    EXPECT_EQ(p.e.eg - (p.pcsq_eg[WHITE] - p.pcsq_eg[BLACK]) - p.e.pawn_eg, 160);
    option_table[OPTION_PASSERS].current = 0;
    set_eval_weights_for_side(WHITE);
    eval_approx(p);
    EXPECT_EQ(p.e.passer_score, 0);
}

TEST_F(EvaluateTest, KingWingTerms) {
    const struct {
        const char* fen;
        i32 expected;
    } cases[] = {
        {"3k4/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/K7 w - - 0 1", -30},
        {"8/8/8/k7/7K/8/8/8 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/P7/K7 w - - 0 1", -30},  // pawns on a-d: only the first table
        {"4k3/8/8/8/8/8/P7/7K w - - 0 1", 0},
        {"4k3/8/8/8/8/8/7P/7K w - - 0 1", -30},  // pawns on e-h: only the second
        {"7k/8/8/8/8/8/8/6K1 w - - 0 1", -20 + 30},
    };
    for (const auto& c : cases) EXPECT_EQ(eval_king_wing(position_of(c.fen)), c.expected) << c.fen;
}

TEST_F(EvaluateTest, EndingScalings) {
    // Rook without pawns against a bishop: only the full evaluation halves, and only for the rook side.
    Position white_rook = position_of("4k3/4p3/8/8/3b4/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(scale_full_ending(white_rook, 101), 50);
    EXPECT_EQ(scale_full_ending(white_rook, -101), -101);
    EXPECT_EQ(scale_approx_ending(white_rook, 101), 101);
    Position black_rook = position_of("r3k3/8/8/8/3B4/8/4P3/4K3 w - - 0 1");
    EXPECT_EQ(scale_full_ending(black_rook, -101), -50);
    EXPECT_EQ(scale_full_ending(black_rook, 101), 101);
    Position rook_with_pawn = position_of("4k3/4p3/8/8/3b4/8/P7/R3K3 w - - 0 1");
    EXPECT_EQ(scale_full_ending(rook_with_pawn, 101), 101);

    // Queen and pawn against queen with the defending king in front: both halve.
    Position qp = position_of("3k4/8/8/8/3P4/8/q7/3QK3 w - - 0 1");
    EXPECT_EQ(scale_approx_ending(qp, -99), -49);
    EXPECT_EQ(scale_full_ending(qp, -99), -49);

    // Opposite bishops halve, a drawish rook ending quarters.
    Position ob = position_of("4kb2/pppp4/8/8/8/8/PPPP4/4KB2 w - - 0 1");
    EXPECT_EQ(scale_approx_ending(ob, 99), 49);
    EXPECT_EQ(scale_full_ending(ob, 99), 49);
    Position rook = position_of("4k3/8/8/8/4P3/8/r7/4K2R w - - 0 1");
    eval_approx(rook);
    EXPECT_EQ(scale_approx_ending(rook, 99), 24);
    EXPECT_EQ(scale_full_ending(rook, 99), 24);
}

// Fields an early-return mode does not compute must not keep values of the
// position the record described before.
TEST_F(EvaluateTest, EarlyModesClearWhatEvaluateWouldReadStale) {
    Position p = position_of("8/1P4k1/8/8/8/6K1/p7/8 w - - 0 60");
    eval_approx(p);
    ASSERT_NE(p.e.passed[WHITE], 0u);
    p.e.pawn_mg = p.e.pawn_eg = 77;
    p.e.passer_score = 55;

    Position final_mode = position_of("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
    final_mode.e = p.e;
    eval_approx(final_mode);
    ASSERT_EQ(final_mode.e.mode, EVAL_FINAL);
    EXPECT_EQ(final_mode.e.passed[WHITE] | final_mode.e.passed[BLACK], 0u);
    EXPECT_EQ(final_mode.e.passer_score, 0);
    EXPECT_EQ(final_mode.e.pawn_mg, 0);
    EXPECT_EQ(final_mode.e.pawn_eg, 0);
    EXPECT_EQ(final_mode.e.mg, 0);
    EXPECT_EQ(final_mode.e.eg, 0);

    Position material_mode = position_of("3rk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    material_mode.e = p.e;
    eval_approx(material_mode);
    ASSERT_EQ(material_mode.e.mode, EVAL_MATERIAL);
    EXPECT_EQ(material_mode.e.passed[WHITE] | material_mode.e.passed[BLACK], 0u);
    EXPECT_EQ(material_mode.e.passer_score, 0);
    EXPECT_EQ(material_mode.e.pawn_mg, 0);
    EXPECT_EQ(material_mode.e.eg, material_mode.pcsq_eg[WHITE] - material_mode.pcsq_eg[BLACK]);
    // The full evaluation on it then gives what a fresh record gives.
    Position fresh = position_of("3rk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    eval_approx(fresh);
    EXPECT_EQ(evaluate(material_mode), evaluate(fresh));
    Position fresh_final = position_of("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
    eval_approx(fresh_final);
    EXPECT_EQ(evaluate(final_mode), evaluate(fresh_final));
}

}  // namespace
