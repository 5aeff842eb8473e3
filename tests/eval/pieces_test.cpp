// Piece terms on small positions, run in the full evaluation's order without
// the king-safety term, so the counters hold the piece terms alone.
#include "eval/pieces.h"

#include <gtest/gtest.h>

#include "tests/eval/term_support.h"

namespace {

// Runs the piece terms into p.e, so each test reads its counters straight from the returned
// position.
Position pieces_of(const char* fen) {
    Position p = term_position(fen);
    run_piece_terms(p);
    return p;
}

class PieceTerms : public ::testing::Test {
protected:
    void SetUp() override { init_term_defaults(); }
};

// Checks each case's strong_squares and blockages for the colour of its knight. The -1 for a
// knight on a8 is knight_outpost_pst's entry for that square. The corner and edge cases show that
// a trapped knight costs 150, 100 or 50 depending on the square and on which enemy pawns hem it
// in, while a single pawn on a6 is not enough.
TEST_F(PieceTerms, KnightOutpostsAndTraps) {
    const struct {
        const char* fen;
        int colour;
        i32 strong, blockages;
        const char* what;
    } cases[] = {
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", WHITE, 12, 0, "d5 out of reach of black pawns, pawn support"},
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", WHITE, 0, 0, "c7 can still chase it"},
        {"N3k3/p7/8/8/8/8/8/4K3 w - - 0 1", WHITE, -1, -150, "a8 with a7"},
        {"N3k3/2p5/8/8/8/8/8/4K3 w - - 0 1", WHITE, -1, -150, "a8 with c7"},
        {"4k3/Np6/p7/8/8/8/8/4K3 w - - 0 1", WHITE, -1, -100, "a7 with a6 and b7"},
        {"4k3/N7/p7/8/8/8/8/4K3 w - - 0 1", WHITE, -1, 0, "a7 with a6 only"},
        {"1k6/6N1/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, -1, 0, "g7: needs g6 and f7"},
        {"1k6/5pN1/6p1/8/8/8/8/4K3 w - - 0 1", WHITE, -1, -50, "g7 with g6 and f7"},
        {"4k3/8/8/8/8/8/P7/n3K3 w - - 0 1", BLACK, -1, -150, "black a1 with a2"},
    };
    for (const auto& c : cases) {
        const Position p = pieces_of(c.fen);
        EXPECT_EQ(p.e.strong_squares[c.colour], c.strong) << c.what;
        EXPECT_EQ(p.e.blockages[c.colour], c.blockages) << c.what;
    }
}

// Each case also for Black, through the colour mirror.
TEST_F(PieceTerms, BishopObstructionAndHomeSquares) {
    const struct {
        const char* fen;
        i32 patterns, blockages;
        const char* what;
    } cases[] = {
        {"4k3/8/8/8/8/5P2/6B1/4K3 w - - 0 1", 0, -5, "g2 hindered by f3"},
        {"4k3/8/8/8/8/7P/6B1/4K3 w - - 0 1", 0, 0, "h3 is not in g2's mask"},
        // Castled king behind the home bishop, e-pawn held back by a man on e3
        // (-15), and e2 is one of f1's hindering squares (-5).
        {"4k3/8/8/8/8/4N3/4P3/5BK1 w - - 0 1", 20, -20, "f1 with the king on g1"},
        {"4k3/8/8/8/8/8/7K/5B2 w - - 0 1", 20, 0, "f1 with the king on h2"},
        {"4k3/8/8/8/8/8/4P3/4KB2 w - - 0 1", 0, -5, "f1 with the king on e1, e3 free"},
        {"4k3/8/8/8/8/3n4/3P4/1KB5 w - - 0 1", 20, -20, "c1 with the king on b1, d2 held by d3"},
        {"4k3/8/8/8/8/8/K7/2B5 w - - 0 1", 20, 0, "c1 with the king on a2"},
        {"4k3/8/8/8/8/3p4/3P4/2B1K3 w - - 0 1", 0, -20, "c1 with the king at home"},
    };
    for (const auto& c : cases)
        for (int mirrored = 0; mirrored < 2; mirrored++) {
            // mirror_fen's temporary string outlives the call, because pieces_of copies the board
            // before the full expression ends. The mirrored index doubles as the colour, which
            // relies on WHITE being 0 and BLACK 1.
            const Position p = pieces_of(mirrored ? mirror_fen(c.fen).c_str() : c.fen);
            EXPECT_EQ(p.e.patterns[mirrored], c.patterns) << c.what << (mirrored ? " (mirrored)" : "");
            EXPECT_EQ(p.e.blockages[mirrored], c.blockages) << c.what << (mirrored ? " (mirrored)" : "");
        }
}

// eval_trapped_bishops is called directly for each colour on a fresh position, so blockages holds
// that term alone. Two trapped bishops add up to -300, a bishop on h7 without g6 scores 0, and the
// black case shows the mirror pattern with a white pawn on g3.
TEST_F(PieceTerms, TrappedBishops) {
    const struct {
        const char* fen;
        i32 white, black;
    } cases[] = {
        {"4k3/7B/6p1/8/8/8/8/4K3 w - - 0 1", -150, 0},  {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -150, 0},
        {"4k1B1/5p2/8/8/8/8/8/4K3 w - - 0 1", -150, 0}, {"1B2k3/2p5/8/8/8/8/8/4K3 w - - 0 1", -150, 0},
        {"4k3/8/7B/6p1/8/8/8/4K3 w - - 0 1", -50, 0},   {"4k3/8/B7/1p6/8/8/8/4K3 w - - 0 1", -50, 0},
        {"4k3/8/8/8/8/5p2/8/4K2B w - - 0 1", -100, 0},  {"4k3/8/8/8/8/2p5/8/B3K3 w - - 0 1", -100, 0},
        {"4k3/7B/8/8/8/8/8/4K3 w - - 0 1", 0, 0},       {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -300, 0},
        {"4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", 0, -150},  {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},
    };
    // A fresh position for each case keeps one case's blockages from carrying into the next.
    for (const auto& c : cases) {
        Position p = term_position(c.fen);
        eval_trapped_bishops(p, WHITE);
        eval_trapped_bishops(p, BLACK);
        EXPECT_EQ(p.e.blockages[WHITE], c.white) << c.fen;
        EXPECT_EQ(p.e.blockages[BLACK], c.black) << c.fen;
    }
}

// Only White's mobility counters are checked, and each position has a single white piece besides
// the king. Squares attacked by enemy pawns are left out of the count: the knight in the corner
// drops from two squares (-8) to one (-12) when c4 covers b3. The queen with 27 squares reaching 0
// shows the queen's scale is centred there.
TEST_F(PieceTerms, Mobility) {
    const struct {
        const char* fen;
        i32 mg, eg;
        const char* what;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", -8, -8, "knight in the corner, two squares"},
        {"4k3/8/8/8/2p5/8/8/N3K3 w - - 0 1", -12, -12, "b3 is attacked by a pawn: one square"},
        {"4k3/8/8/8/4N3/8/8/K7 w - - 0 1", 20, 16, "knight e4: eight squares, four of them in c3-f6"},
        {"4k3/8/8/8/3B4/8/8/K7 w - - 0 1", 20, 14, "bishop d4: 13 squares, five in c3-f6, one in the centre"},
        {"4k3/8/8/8/8/7K/P7/R7 w - - 0 1", 8, 16, "rook with seven squares"},
        {"4k3/8/8/8/8/7K/PP6/Q7 w - - 0 1", 1, 3, "queen with seven squares"},
        {"k7/8/8/8/3Q4/8/8/7K w - - 0 1", 0, 0, "queen with 27 squares scores nothing"},
    };
    for (const auto& c : cases) {
        const Position p = pieces_of(c.fen);
        EXPECT_EQ(p.e.mobility_mg[WHITE], c.mg) << c.what;
        EXPECT_EQ(p.e.mobility_eg[WHITE], c.eg) << c.what;
    }
}

// Black has a queen and a rook, so these are middlegames.
TEST_F(PieceTerms, RookFilesNearTheEnemyKing) {
    const struct {
        const char* fen;
        i32 patterns, pressure, file_attacks, attackers;
        const char* what;
    } cases[] = {
        {"5k2/8/r7/q7/8/8/8/4R1K1 w - - 0 1", 10, 4 + 6, 2, 1, "open file next to the king, zone hit on e6-e8"},
        {"1k6/8/r7/q7/8/8/8/4R1K1 w - - 0 1", 10, 0, 0, 0, "open file far from the king"},
        {"5k2/8/r7/q3p3/8/8/8/4R1K1 w - - 0 1", 5, 2, 1, 0, "half-open file, the pawn shields the zone"},
        {"5k2/8/r7/q7/8/8/4P3/4R1K1 w - - 0 1", 0, 0, 0, 0, "own pawn on the file"},
    };
    // Reads four separate White counters, so a change in one term cannot hide behind another.
    for (const auto& c : cases) {
        const Position p = pieces_of(c.fen);
        EXPECT_EQ(p.e.patterns[WHITE], c.patterns) << c.what;
        EXPECT_EQ(p.e.pressure[WHITE], c.pressure) << c.what;
        EXPECT_EQ(p.e.file_attacks[WHITE], c.file_attacks) << c.what;
        EXPECT_EQ(p.e.attackers[WHITE], c.attackers) << c.what;
    }
}

// With the black king on g8, the rook on a7 leaves patterns at 0; moving the king to g6 gives -20,
// and a black pawn on g7 brings it back to 0. The queen on the seventh gives 10 only while the
// king is on the back rank.
TEST_F(PieceTerms, SeventhRank) {
    EXPECT_EQ(pieces_of("6k1/R7/8/8/8/8/P7/4K3 w - - 0 1").e.patterns[WHITE], 0);
    EXPECT_EQ(pieces_of("8/R7/6k1/8/8/8/P7/4K3 w - - 0 1").e.patterns[WHITE], -20);
    EXPECT_EQ(pieces_of("8/R5p1/6k1/8/8/8/P7/4K3 w - - 0 1").e.patterns[WHITE], 0);
    EXPECT_EQ(pieces_of("6k1/Q7/8/8/8/8/8/4K3 w - - 0 1").e.patterns[WHITE], 10);
    EXPECT_EQ(pieces_of("8/Q7/6k1/8/8/8/8/4K3 w - - 0 1").e.patterns[WHITE], 0);
    // Black's seventh is the second rank.
    EXPECT_EQ(pieces_of("4k3/p7/8/8/8/6K1/r7/8 w - - 0 1").e.patterns[BLACK], -20);
}

// The white queen on d2 stands in front of the rook on d1 on the file leading toward e8. The plain
// attack set stops at d2, while rook_xray passes through the queen up to d8.
TEST_F(PieceTerms, RookSeesThroughItsQueenTowardTheKing) {
    Position p = pieces_of("r3k3/8/8/8/8/8/3Q4/3R2K1 w - - 0 1");
    const u64 d3 = u64(1) << sq("d3"), d8 = u64(1) << sq("d8");
    EXPECT_FALSE(p.e.attacks[WHITE][ROOK] & d3);
    EXPECT_TRUE(p.e.rook_xray[WHITE] & d3);
    EXPECT_TRUE(p.e.rook_xray[WHITE] & d8);
    // Away from the king's lines the rook keeps its plain set.
    p = pieces_of("r3k3/8/8/8/8/8/Q7/R5K1 w - - 0 1");
    // With the queen on a2 and the rook on a1, away from the king's lines, the x-ray set equals
    // the plain one.
    EXPECT_EQ(p.e.rook_xray[WHITE], p.e.attacks[WHITE][ROOK]);
}

// Black's queen and rook keep the position out of the endgame, so king attacks and development
// count. Removing them sets the endgame flag, and those three counters stay 0 even though the
// white pieces are the same.
TEST_F(PieceTerms, KingAttacksAndDevelopmentOnlyOutsideTheEndgame) {
    Position p = pieces_of("r3k3/8/8/q2N4/8/8/3PP3/4KQ2 w - - 0 1");
    ASSERT_EQ(p.e.endgame, 0);
    EXPECT_EQ(p.e.attackers[WHITE], 2);
    // Knight: e7 and f6 (2); queen: f6-f8, 3 x 3, +1 as the knight hits f6 too.
    EXPECT_EQ(p.e.pressure[WHITE], 12);
    EXPECT_EQ(p.e.patterns[WHITE], -4);  // queen out with d2 and e2 unmoved

    p = pieces_of("4k3/8/8/3N4/8/8/3PP3/4KQ2 w - - 0 1");
    ASSERT_EQ(p.e.endgame, 1);
    EXPECT_EQ(p.e.attackers[WHITE], 0);
    EXPECT_EQ(p.e.pressure[WHITE], 0);
    EXPECT_EQ(p.e.patterns[WHITE], 0);
}

// eval_piece_attacks returns the attack score for one colour. In the rook case 500/32 truncates to
// 15, giving 15 + 15 + 5 = 35; an undefended queen gives 975/32 = 30, plus 5.
TEST_F(PieceTerms, AttacksOnPieces) {
    const struct {
        const char* fen;
        i32 white, black;
        const char* what;
    } cases[] = {
        {"4k3/8/8/4r3/3P4/8/8/6K1 w - - 0 1", 35, 0, "rook hit by a pawn: 15 + 500/32 + 5"},
        {"4k3/8/8/8/3n4/8/4N3/6K1 w - - 0 1", 20, 20, "knights hitting each other, both undefended"},
        {"4k3/8/8/2p5/3n4/8/4N3/6K1 w - - 0 1", 5, 20, "the black knight defended by a pawn"},
        {"4k3/8/8/8/3q4/8/7K/B7 w - - 0 1", 35, 0, "undefended queen: 975/32 + 5"},
    };
    for (const auto& c : cases) {
        const Position p = pieces_of(c.fen);
        EXPECT_EQ(eval_piece_attacks(p, WHITE), c.white) << c.what;
        EXPECT_EQ(eval_piece_attacks(p, BLACK), c.black) << c.what;
    }
}

}  // namespace
