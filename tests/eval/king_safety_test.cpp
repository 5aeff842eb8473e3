#include "eval/king_safety.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "eval/weights.h"
#include "tests/eval/term_support.h"

namespace {

u64 squares(std::initializer_list<const char*> names) {
    u64 b = 0;
    for (const char* n : names) b |= u64(1) << sq(n);
    return b;
}

class KingSafetyTerms : public ::testing::Test {
protected:
    void SetUp() override { init_term_defaults(); }
    void TearDown() override { init_term_defaults(); }
};

TEST_F(KingSafetyTerms, Zones) {
    EXPECT_EQ(king_zone[WHITE][sq("g1")], squares({"f1", "g1", "h1", "f2", "g2", "h2", "f3", "g3", "h3"}));
    EXPECT_EQ(king_zone[WHITE][sq("h1")], king_zone[WHITE][sq("g1")]);
    EXPECT_EQ(king_zone[WHITE][sq("a1")], squares({"a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"}));
    EXPECT_EQ(king_zone[BLACK][sq("g8")], squares({"f8", "g8", "h8", "f7", "g7", "h7", "f6", "g6", "h6"}));
    EXPECT_EQ(king_zone[BLACK][sq("h8")], king_zone[BLACK][sq("g8")]);
    EXPECT_EQ(king_zone[BLACK][sq("a8")], king_zone[BLACK][sq("b8")]);
    EXPECT_EQ(king_zone[WHITE][sq("e4")],
              squares({"d3", "e3", "f3", "d4", "e4", "f4", "d5", "e5", "f5", "d6", "e6", "f6"}));
    EXPECT_EQ(king_zone[WHITE][sq("a4")], squares({"a3", "b3", "a4", "b4", "a5", "b5", "a6", "b6"}));
    // Nothing lies two ranks ahead of the last rank.
    EXPECT_EQ(king_zone[WHITE][sq("e8")], squares({"d8", "e8", "f8", "d7", "e7", "f7"}));
    EXPECT_EQ(king_zone[BLACK][sq("e1")], squares({"d1", "e1", "f1", "d2", "e2", "f2"}));
}

TEST_F(KingSafetyTerms, Shelter) {
    const struct {
        const char* fen;
        int colour;
        i32 shelter, blockages;
        const char* what;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", WHITE, 0, 0, "king in the centre"},
        {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 60, 0, "three pawns on the second rank"},
        {"6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1", BLACK, 60, 0, "the same for Black"},
        {"6k1/5ppp/8/8/8/6P1/5PBP/6K1 w - - 0 1", WHITE, 55, 0, "fianchetto with its bishop"},
        {"6k1/5ppp/8/8/8/6P1/5P1P/6K1 w - - 0 1", WHITE, 50, 0, "fianchetto without its bishop"},
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, 24, 0, "no black pawn on the wing: three open files"},
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", BLACK, -38, 0, "no own pawn on the wing"},
        {"6k1/8/8/5p2/6p1/7p/5PP1/6K1 w - - 0 1", WHITE, -1, 0, "storm on ranks 3 to 5, h3 held by g2"},
        {"6k1/5ppp/8/8/8/8/5PPP/6KR w - - 0 1", WHITE, 60, -24, "rook shut in by the king"},
        {"6k1/5ppp/8/8/8/8/5PPP/6RK w - - 0 1", WHITE, 60, 0, "king in the corner: no shut-in rule"},
        {"6k1/ppp5/8/8/8/PP6/KBP5/8 w - - 0 1", WHITE, 65, 0, "queen-side fianchetto with the king on a2"},
        {"6k1/ppp5/8/8/8/8/PPP5/1KR5 w - - 0 1", WHITE, 60, 0, "rook on c1 is not shut in"},
        {"6k1/ppp5/8/8/8/8/PPP5/RK6 w - - 0 1", WHITE, 60, -24, "rook on a1 behind a king on b1"},
        {"6k1/ppp5/8/8/8/1P6/P1P5/1K6 w - - 0 1", WHITE, 50, 0, "queen-side fianchetto without its bishop"},
        {"6k1/8/8/8/8/PP6/KBP5/8 w - - 0 1", WHITE, 29, 0, "no black pawn on the queen side: three open files"},
        {"6k1/8/8/8/8/8/PPP5/2K4R w - - 0 1", WHITE, 24, 0, "king on c1: a rook on h1 is not on the wing"},
        {"6k1/8/8/8/8/8/PPP5/1KR5 w - - 0 1", WHITE, 24, 0, "king on b1, rook on c1"},
        {"6k1/8/8/8/8/8/PPP5/2K1R3 w - - 0 1", WHITE, 24, 0, "rook e1"},
        {"6k1/8/8/8/8/8/RPP5/1K6 w - - 0 1", WHITE, -11, -24, "rook on a2 behind a king on b1, no a-pawn"},
    };
    // Each case also for the other colour, through the colour mirror.
    for (const auto& c : cases)
        for (int mirrored = 0; mirrored < 2; mirrored++) {
            Position p = term_position(mirrored ? mirror_fen(c.fen).c_str() : c.fen);
            set_pawn_maps(p);
            const int colour = c.colour ^ mirrored;
            EXPECT_EQ(eval_king_shelter(p, colour), c.shelter) << c.what << (mirrored ? " (mirrored)" : "");
            EXPECT_EQ(p.e.blockages[colour], c.blockages) << c.what << (mirrored ? " (mirrored)" : "");
        }
}

// Bare kings on g1 and g8: each zone has nine holes (27 units), and each
// shelter is -36 (open files) - 38 (no own pawns).
Position bare_kings() {
    Position p = term_position("6k1/8/8/8/8/8/8/6K1 w - - 0 1");
    set_pawn_maps(p);
    return p;
}

TEST_F(KingSafetyTerms, DangerCurveAndWeights) {
    Position p = bare_kings();
    EXPECT_EQ(eval_king_safety(p), 0);
    EXPECT_EQ(p.e.pressure[WHITE], 27);
    EXPECT_EQ(p.e.pressure[BLACK], 27);
    EXPECT_EQ(p.e.mg, 0);  // equal shelters

    // 49 units against the black king (danger 80), none against White's (1).
    p = bare_kings();
    p.e.pressure[WHITE] = 22;
    p.e.pressure[BLACK] = -27;
    EXPECT_EQ(eval_king_safety(p), 71);
    EXPECT_EQ(p.e.pressure[WHITE], 49);
    EXPECT_EQ(p.e.pressure[BLACK], 0);

    // With no weight on the danger to White's king only Black's danger counts: 9 x 90 / 100.
    king_danger_weight[WHITE] = 0;
    p = bare_kings();
    EXPECT_EQ(eval_king_safety(p), 8);
}

TEST_F(KingSafetyTerms, QueenContactNeedsSupport) {
    // White's queen hits f7 next to the black king: 2 for an undefended zone
    // square, 3 for a safe diagonal check: 32 units, danger 17 against 9.
    Position p = bare_kings();
    p.e.attacks[WHITE][QUEEN] = squares({"f7"});
    EXPECT_EQ(eval_king_safety(p), 7);
    // A minor piece behind it makes f7 a contact square: 10 more danger.
    p = bare_kings();
    p.e.attacks[WHITE][QUEEN] = squares({"f7"});
    p.e.minor_attacks[WHITE] = squares({"f7"});
    EXPECT_EQ(eval_king_safety(p), 16);
    // Defended by Black, f7 is neither undefended, a safe check, nor a contact square.
    p = bare_kings();
    p.e.attacks[WHITE][QUEEN] = squares({"f7"});
    p.e.minor_attacks[WHITE] = squares({"f7"});
    p.e.minor_attacks[BLACK] = squares({"f7"});
    EXPECT_EQ(eval_king_safety(p), 0);
}

// Counts that a FEN board can push past the tables take the last entry.
TEST_F(KingSafetyTerms, OversizedCountsAreClamped) {
    for (int files : {23, 40}) {
        Position p = bare_kings();
        p.e.file_attacks[WHITE] = files;
        // 27 + 8 units: danger 32 against 9.
        EXPECT_EQ(eval_king_safety(p), (-9 + 32) * 90 / 100) << files;
    }
    for (int attackers : {23, 40}) {
        Position p = bare_kings();
        p.e.attackers[WHITE] = attackers;
        p.e.pressure[WHITE] = -27;
        // 70 units for the attackers alone: danger 142.
        EXPECT_EQ(eval_king_safety(p), (-9 + 142) * 90 / 100) << attackers;
    }
    Position p = bare_kings();
    p.e.pressure[WHITE] = 100000;
    EXPECT_EQ(eval_king_safety(p), (-9 + 159) * 90 / 100);
}

TEST_F(KingSafetyTerms, RookOnAnOpenFileNextToTheKing) {
    Position p = term_position("5k2/8/r7/q7/8/8/8/4R1K1 w - - 0 1");
    run_piece_terms(p);
    ASSERT_EQ(p.e.pressure[WHITE], 10);
    // White: 27 holes, e7 and e8 undefended (4), safe rook checks on e8 and f1
    // (4), file weight 4: 49 units and one attacker, danger 80. Black: 27
    // holes, queen checks on c5, b6, e1, g5 (12), rook check on g6 (2): danger 32.
    EXPECT_EQ(eval_king_safety(p), (-32 + 80) * 90 / 100);
    EXPECT_EQ(p.e.pressure[WHITE], 49);
    EXPECT_EQ(p.e.pressure[BLACK], 41);
}

}  // namespace
