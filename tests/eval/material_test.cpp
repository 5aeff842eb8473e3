/*
 * Tests for the material balance: the constant count tables, then the balance, evaluation mode and
 * null_ok flag that eval_approx sets for many hand-worked positions, then how the blocker and
 * piece-value options shift the result, pawn counts beyond eight, and the material predicates.
 * Expected balances are signed for White, as the black-rook cases with negative scores show. Every
 * test runs between two full resets to the default options and tables, so an option a test changes
 * cannot reach the next one.
 */
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "eval/material.h"
#include "tests/eval/eval_support.h"

namespace {

class MaterialTest : public ::testing::Test {
protected:
    // The reset in TearDown as well as SetUp restores the option_table entries that
    // BlockerDoublesTheKnightAdjustment and PieceValueOptionsChangeTheTests overwrite.
    void SetUp() override { init_eval_defaults(); }
    void TearDown() override { init_eval_defaults(); }

    // The balance as the approximation computes it (which first sets up the pawn maps).
    static i32 material_of(Position& p) {
        // The same call also fills p.e.mode and p.e.null_ok, which the case loop checks after
        // reading the balance.
        eval_approx(p);
        return p.e.material_score;
    }
};

TEST_F(MaterialTest, ConstantTables) {
    // Each table has nine entries, indexed by a colour's pawn count from 0 to 8. A pawn counts 100
    // up to the fifth and 95 after it, and no pawns at all costs 20. From five pawns on, each
    // extra pawn adds 4 to a knight and takes 3 from a rook.
    const i32 pawns[9] = {-20, 100, 200, 300, 400, 500, 595, 690, 785};
    const i32 knights[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
    const i32 rooks[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};
    for (int n = 0; n < 9; n++) {
        EXPECT_EQ(pawn_count_value[n], pawns[n]);
        EXPECT_EQ(knight_pawn_adjust[n], knights[n]);
        EXPECT_EQ(rook_pawn_adjust[n], rooks[n]);
    }
    // Mirroring both counts about 4 negates the entry. This forces imbalance[4][4] to 0, and it
    // gives, for example, imbalance[3][6] = 12 from imbalance[5][2] = -12.
    for (int i = 0; i < 9; i++)
        for (int j = 0; j < 9; j++) EXPECT_EQ(imbalance[8 - i][8 - j], -imbalance[i][j]) << i << " " << j;
    EXPECT_EQ(imbalance[4][4], 0);
    EXPECT_EQ(imbalance[5][2], -12);
    EXPECT_EQ(imbalance[3][4], -74);
    EXPECT_EQ(imbalance[0][8], -12);
    EXPECT_EQ(imbalance[6][0], -54);
}

// One hand-worked expectation: the balance after eval_approx, the mode it selects and whether a
// null move stays allowed.
struct MaterialCase {
    const char* what;
    const char* fen;
    i32 score;
    int mode;
    int null_ok;
};

// Each score worked out by hand from the tables.
TEST_F(MaterialTest, SumsRecognizersAndModes) {
    // For example, the lone knight with eight pawns each: the pawns cancel, leaving 325 +
    // knight_pawn_adjust[8] 12 + imbalance[4][5] 58 = 395. The cases that end in EVAL_FINAL mostly
    // give 0 or a token ±1 instead of the sum.
    const MaterialCase cases[] = {
        {"start position", START_FEN, 0, EVAL_FULL, 1},
        {"no pawn against one", "4k3/p7/8/8/8/8/8/4K3 w - - 0 1", -120, EVAL_FULL, 1},
        {"two knights each", "1n2kn2/pppppppp/8/8/8/8/PPPPPPPP/1N2KN2 w - - 0 1", 0, EVAL_FULL, 1},
        // 690 - 785 + 975 - 8 (one pair) + 3 x 8 + imbalance[4][7] 96
        {"three knights", "4k3/pppppppp/8/8/8/8/PPPPPPP1/1NN1KN2 w - - 0 1", 992, EVAL_FULL, 1},
        // 1475 - 1635 - 12 - 9 + imbalance[5][2] -12
        {"rook against two minors", "1nbqk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w - - 0 1", -193, EVAL_FULL, 1},
        {"lone knight with pawns", "4k3/pppppppp/8/8/8/8/PPPPPPPP/4KN2 w - - 0 1", 395, EVAL_FULL, 1},
        // queen and rook: the recognizers are skipped
        {"queen and rook", "4k3/8/8/8/8/8/8/R2QK3 w - - 0 1", 1586, EVAL_FULL, 1},
        // queen and bishop against a bare king: 200 more
        {"queen and bishop", "4k3/8/8/8/8/8/8/2BQK3 w - - 0 1", 1606, EVAL_FULL, 1},
        {"bishop against king", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 0, EVAL_FINAL, 1},
        {"wrong bishop", "7k/8/8/8/7P/8/7P/4KB2 w - - 0 1", 0, EVAL_FINAL, 1},
        {"right bishop", "7k/8/8/8/7P/8/7P/2B1K3 w - - 0 1", 613, EVAL_FULL, 1},
        {"wrong bishop for black", "4k3/8/8/8/8/p7/8/K2b4 w - - 0 1", 0, EVAL_FINAL, 1},
        {"rook pawns in the corner", "k7/8/P7/P7/8/8/8/4K3 w - - 0 1", 1, EVAL_FINAL, 1},
        {"rook pawn, king outside", "8/2k5/P7/8/8/8/8/4K3 w - - 0 1", 120, EVAL_FULL, 1},
        {"black rook pawn in the corner", "4k3/8/8/8/8/7p/8/7K w - - 0 1", -1, EVAL_FINAL, 1},
        // 43 for the knight, minus 3 x 100 for the supported black passers
        {"knight against three pawns", "4k3/8/8/8/8/ppp5/8/4KN2 w - - 0 1", -257, EVAL_FINAL, 1},
        {"knight against far pawns", "4k3/ppp5/8/8/8/8/8/4KN2 w - - 0 1", 0, EVAL_FINAL, 1},
        {"rook against seventh-rank pawn", "R6K/8/8/8/8/2k5/3p4/8 w - - 0 1", 0, EVAL_FINAL, 1},
        {"rook king in front of the pawn", "R7/8/8/8/8/2k5/3p4/3K4 w - - 0 1", 569, EVAL_FULL, 1},
        {"black rook against sixth-rank pawn", "8/2K5/3P4/8/8/8/8/r6k w - - 0 1", 0, EVAL_FINAL, 1},
        // -395 + imbalance[3][4] -74, then 100 for the king in front
        {"black rook king in front of the pawn", "3k4/8/3P4/1K6/8/8/8/r7 w - - 0 1", -569, EVAL_FULL, 1},
        {"rook against rook", "4k3/8/8/3r4/8/8/8/R3K3 w - - 0 1", 0, EVAL_FINAL, 1},
        {"bishop blockade", "7n/8/4k3/8/4P3/8/8/2B1K3 w - - 0 1", 0, EVAL_FINAL, 1},
        {"rook pawn on the seventh", "R7/P5k1/8/8/8/8/r7/4K3 w - - 0 1", 0, EVAL_FINAL, 1},
        // 534 - pcsq_eg[BLACK] (king 30, rook 4) + 100
        {"queen against rook", "3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 600, EVAL_MATERIAL, 0},
        // 500 - pcsq_eg[BLACK] (king 30, knight 8)
        {"rook and knight against knight", "4k3/8/8/8/3n4/8/8/R3K1N1 w - - 0 1", 462, EVAL_MATERIAL, 0},
        {"two knights against a bare king", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 1, EVAL_FINAL, 1},
        {"two knights against a knight", "4k3/8/8/8/3n4/8/8/1N2K1N1 w - - 0 1", 1, EVAL_FINAL, 1},
        {"rook against a bare king", "r3k3/8/8/8/8/8/8/4K3 w - - 0 1", -789, EVAL_FULL, 1},
        {"near-even pieces", "2b1k3/8/8/8/8/8/8/R3K1Nr w - - 0 1", -3, EVAL_MATERIAL, 1},
        {"bishop and knight against knight", "4k3/8/8/3n4/8/8/8/2B1K1N1 w - - 0 1", 24, EVAL_MATERIAL, 1},
        {"rook against knight", "4k3/8/8/3n4/8/8/8/R3K3 w - - 0 1", 222 / 4, EVAL_FULL, 1},
        {"rook against rook and bishop", "4k3/8/8/3rb3/8/8/8/R3K3 w - - 0 1", -78, EVAL_FULL, 1},
        {"queen and knight against queen", "3qk3/8/8/8/8/8/8/3QKN2 w - - 0 1", 50, EVAL_APPROX, 1},
        {"queen and knight against queen and pawn", "3qk3/7p/8/8/8/8/8/3QKN2 w - - 0 1", 25, EVAL_APPROX, 1},
        {"two rooks and bishop against two rooks", "r3k2r/8/8/8/8/8/8/R3KB1R w - - 0 1", 60, EVAL_APPROX, 1},
        // Three defending pawns: the mode stays lowered and the sum stands.
        {"rook and bishop against rook and three pawns", "3rk3/ppp5/8/8/8/8/8/2BRK3 w - - 0 1", 82, EVAL_APPROX,
         1},
    };
    for (const auto& c : cases) {
        // position_of already fails the test if the FEN reader had to repair the text, so each
        // case must be a legal FEN as written.
        Position p = position_of(c.fen);
        EXPECT_EQ(material_of(p), c.score) << c.what;
        EXPECT_EQ(p.e.mode, c.mode) << c.what;
        EXPECT_EQ(p.e.null_ok, c.null_ok) << c.what;
    }
}

// The position is the lone-knight case above, where knight_pawn_adjust[8] is 12. With the option
// set to 1 the balance grows by exactly that amount, 395 to 407, which shows that the adjustment
// is counted twice.
TEST_F(MaterialTest, BlockerDoublesTheKnightAdjustment) {
    Position p = position_of("4k3/pppppppp/8/8/8/8/PPPPPPPP/4KN2 w - - 0 1");
    const i32 off = material_of(p);
    option_table[OPTION_BLOCKER].current = 1;
    EXPECT_EQ(material_of(p), off + 12);
}

// The option change is followed by apply_piece_values before any balance is computed. Bishop and
// knight then give the same 1 and EVAL_FINAL that two knights against a bare king give in the case
// table.
TEST_F(MaterialTest, PieceValueOptionsChangeTheTests) {
    // With the bishop worth as much as the knight, bishop and knight count as two knights.
    option_table[OPTION_BISHOP].current = 325;
    apply_piece_values();
    Position p = position_of("4k3/8/8/8/8/8/8/2B1K1N1 w - - 0 1");
    EXPECT_EQ(material_of(p), 1);
    EXPECT_EQ(p.e.mode, EVAL_FINAL);
}

// No game gives a colour more than eight pawns, but a board placed piece by
// piece can; the count tables then take their eight-pawn entries.
TEST_F(MaterialTest, MorePawnsThanTheTablesHold) {
    // The board is given as 64 characters, rank 8 first, followed by the side to move, so a ninth
    // pawn can be placed without going through the FEN reader.
    Position p = placed_position(
        "....k..."
        "........"
        "P......."
        "PPPPPPPP"
        "........"
        "........"
        "........"
        "....K...",
        WHITE);
    ASSERT_EQ(p.piece_count[WHITE][PAWN], 9);
    // The nine white pawns take pawn_count_value[8], which is 785. Black, with no pawns, pays the
    // -20 entry, so White gains 20.
    EXPECT_EQ(material_of(p), 785 + 20);
    Position q = placed_position(
        "....k..."
        "........"
        "p......."
        "pppppppp"
        "........"
        "........"
        "........"
        "..N.K...",
        WHITE);
    ASSERT_EQ(q.piece_count[BLACK][PAWN], 9);
    // -20 - 785 + 325 + knight_pawn_adjust[0] + imbalance[4][5]
    EXPECT_EQ(material_of(q), -20 - 785 + 325 - 20 + 58);
}

TEST_F(MaterialTest, MaterialPredicates) {
    // The same position as the "rook against rook and bishop" case, which scores -78 in EVAL_FULL.
    Position p = position_of("4k3/8/8/3rb3/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(has_lone_rook(p, WHITE));
    EXPECT_TRUE(has_rook_and_minor(p, BLACK));
    EXPECT_TRUE(is_rook_vs_rook_minor(p));
    EXPECT_FALSE(has_no_pieces(p, WHITE));

    const struct {
        const char* fen;
        int expected;
    } two_minors[] = {
        {"4k3/8/8/8/3n4/8/8/2B1K1N1 w - - 0 1", 1},   // B+N against N
        {"4k3/8/8/8/3r4/8/8/2B1K1N1 w - - 0 1", 1},   // B+N against R
        {"4k3/8/8/8/3b4/8/8/2B1KB2 w - - 0 1", 1},    // 2B against B
        {"4k3/8/8/8/3n4/8/8/2B1KB2 w - - 0 1", 0},    // 2B against N
        {"1n2k1n1/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1},  // 2B against 2N
        {"2b1kb2/8/8/8/3N4/8/8/4K3 w - - 0 1", 0},    // 2B against N, Black's side
        {"2b1kn2/8/8/8/3N4/8/8/4K3 w - - 0 1", 1},    // B+N against N, Black's side
    };
    // The predicate returns 1 or 0. Two bishops against a lone knight give 0 for either colour,
    // while two bishops against a bishop or against two knights give 1.
    for (const auto& c : two_minors) EXPECT_EQ(is_two_minors_vs_one(position_of(c.fen)), c.expected) << c.fen;
}

}  // namespace
