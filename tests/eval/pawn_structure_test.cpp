// Pawn-structure terms on small positions; the pawn hash is absent here, so
// every call computes the terms.
#include "eval/pawn_structure.h"

#include <gtest/gtest.h>

#include "eval/pawn_hash.h"
#include "tests/eval/term_support.h"

namespace {

struct PawnTerms {
    i32 mg, eg;
};

PawnTerms pawn_terms_of(Position p) {
    set_pawn_maps(p);
    eval_pawn_structure(p);
    return {p.e.pawn_mg, p.e.pawn_eg};
}

PawnTerms pawn_terms(const char* fen) { return pawn_terms_of(term_position(fen)); }

class PawnStructureTerms : public ::testing::Test {
protected:
    void SetUp() override {
        init_term_defaults();
        // A search test before this one may have left a pawn hash: a hit would
        // answer without computing the terms under test.
        free_pawn_hash();
        ASSERT_EQ(pawn_hash_mask, 0u);
    }
};

TEST_F(PawnStructureTerms, PositionsWithKnownTerms) {
    const struct {
        const char* fen;
        i32 mg, eg;
        const char* what;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, "start: duos d2 and d7 cancel"},
        {"4k3/8/8/8/4P3/4P3/3PPP2/4K3 w - - 0 1", -55, -50, "tripled e-pawns -50, duo d2 -5"},
        {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", -15, -15, "isolated d4"},
        {"4k3/8/8/8/8/8/P6P/4K3 w - - 0 1", -21, -21, "two weak pawns: -8 -8 and a count penalty of 5"},
        {"4k3/8/8/8/3P4/2P5/8/4K3 w - - 0 1", -3, -8, "weak c3 defends d4 (-12 + 4), d4 with c3 +5"},
        {"4k3/8/2p5/3p4/8/8/8/4K3 b - - 0 1", 3, 8, "the same for Black"},
        {"4k3/p7/8/8/3PP3/8/8/4K3 w - - 0 1", 18, 8, "duo d4-e4 10, black weak a7"},
        {"4k3/8/8/8/4P3/3P4/8/4K3 w - - 0 1", -5, -10, "e4 with d3 +5, weak d3 defending e4"},
        {"4k3/8/2p5/2Pp4/3P4/8/8/4K3 w - - 0 1", -18, -3, "c5 against d5 and c6 -10, d5 with c6 -5"},
    };
    for (const auto& c : cases) {
        const PawnTerms t = pawn_terms(c.fen);
        EXPECT_EQ(t.mg, c.mg) << c.what;
        EXPECT_EQ(t.eg, c.eg) << c.what;
    }
}

// More pawns on a file, or more weak pawns, than the tables count take the
// last table entry. No game reaches 24 pawns; that board is placed piece by piece.
TEST_F(PawnStructureTerms, CountsPastTheTablesTakeTheLastEntry) {
    // Eight isolated a-pawns: doubled -100 (count 8), weak -58, count penalty 20.
    PawnTerms t = pawn_terms("P6k/P7/P7/P7/P7/P7/P7/P3K3 w - - 0 1");
    EXPECT_EQ(t.mg, -178);
    EXPECT_EQ(t.eg, -178);
    // 24 weak pawns on four files: doubled 4 x -100, weak -304, count penalty 30.
    t = pawn_terms_of(placed_position(
        "k......."
        "P.P.P.P."
        "P.P.P.P."
        "P.P.P.P."
        "P.P.P.P."
        "P.P.P.P."
        "P.P.P.P."
        "....K...",
        WHITE));
    EXPECT_EQ(t.mg, -734);
    EXPECT_EQ(t.eg, -734);
}

TEST_F(PawnStructureTerms, WeightScalesOnlyDoubledAndWeakPawns) {
    const u16 saved = pawn_weight;
    pawn_weight = 0;
    PawnTerms t = pawn_terms("4k3/p7/8/8/3PP3/8/8/4K3 w - - 0 1");
    EXPECT_EQ(t.mg, 10);  // the duo stays
    EXPECT_EQ(t.eg, 0);
    t = pawn_terms("4k3/8/8/8/4P3/4P3/3PPP2/4K3 w - - 0 1");
    EXPECT_EQ(t.mg, -5);
    EXPECT_EQ(t.eg, 0);
    // -50 at weight 76 is -59.375, truncated toward zero.
    pawn_weight = 76;
    t = pawn_terms("4k3/8/8/8/4P3/4P3/3PPP2/4K3 w - - 0 1");
    EXPECT_EQ(t.eg, -59);
    pawn_weight = saved;
}

// None of these positions has a duo or centre pattern, so the endgame term
// exceeds the middlegame term by the candidate bonuses alone.
TEST_F(PawnStructureTerms, CandidatePawns) {
    const struct {
        const char* fen;
        i32 candidates;
        const char* what;
    } cases[] = {
        {"4k3/8/3p4/8/2P5/1P6/8/4K3 w - - 0 1", 10, "c4 with helper b3 against guard d6"},
        {"4k3/2p5/3p4/8/2P5/1P6/8/4K3 w - - 0 1", -5, "c4 blocked by c7; black d6 helped by c7 against c4"},
        {"4k3/8/1p1p4/8/2P5/1P1P4/8/4K3 w - - 0 1", 0, "path of c4 guarded from both sides"},
        {"4k3/1p6/1p6/8/2P5/1P6/8/4K3 w - - 0 1", 0, "two guards against one helper"},
        {"4k3/8/8/8/2P5/1P6/8/4K3 w - - 0 1", 0, "passed, not a candidate"},
        {"4k3/8/8/3p4/2P5/1P6/8/4K3 w - - 0 1", 0, "d5 hits c4 itself, not its path: passed"},
        {"4k3/8/8/3p4/8/2P5/8/4K3 w - - 0 1", 0, "weak c3 is never a candidate"},
    };
    for (const auto& c : cases) {
        const PawnTerms t = pawn_terms(c.fen);
        EXPECT_EQ(t.eg - t.mg, c.candidates) << c.what;
    }
}

}  // namespace
