/*
 * Checks the evaluation tables and scalar values that init_eval_defaults builds: piece and
 * exchange values, square tables and their colour mirroring, the closeness and bishop-blocker
 * tables, and the king-danger curve. It also covers the per-side personality weights, the
 * move-ordering table blended by game phase, and the piece-value options. Many tests change
 * option_table and then call set_eval_weights_for_side, set_eval_weights or apply_piece_values to
 * rebuild the derived globals. The fixture restores the defaults before and after each test so
 * these changes stay within the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "eval/tables.h"
#include "eval/weights.h"
#include "tests/eval/eval_support.h"

namespace {

class EvalTablesTest : public ::testing::Test {
protected:
    void SetUp() override { init_eval_defaults(); }
    void TearDown() override { init_eval_defaults(); }
};

TEST_F(EvalTablesTest, ScalarValuesAtStartUp) {
    // Indexed by piece type. The exchange table gives index 0 the value 20000, where the plain
    // value table has 0.
    const i32 values[7] = {0, 975, 500, 335, 325, 100, 0};
    const i32 exchange[7] = {20000, 975, 500, 335, 325, 100, 0};
    for (int t = 0; t < 7; t++) {
        EXPECT_EQ(piece_value[t], values[t]) << t;
        EXPECT_EQ(see_value[t], exchange[t]) << t;
    }
    EXPECT_EQ(endgame_threshold, 1309);
    EXPECT_EQ(killer_floor, 80);
    EXPECT_EQ(tempo, 10);
    EXPECT_EQ(bishop_pair, 30);
    EXPECT_EQ(knight_pair, -8);
    EXPECT_EQ(rook_pair, -16);
    // Indexed by the number of pawns on a file. The pawn-structure tests show that counts above 6
    // take the last entry, -100.
    const i8 doubled[7] = {0, 0, -20, -50, -100, -100, -100};
    for (int n = 0; n < 7; n++) EXPECT_EQ(doubled_penalty[n], doubled[n]);
}

// Black's entry of every square table is White's on the vertically mirrored square.
TEST_F(EvalTablesTest, BlackTablesMirrorWhite) {
    for (int s = 0; s < 64; s++) {
        for (int t = 0; t < 6; t++) {
            // s ^ 56 flips the rank of a square, so Black's d5 reads White's d4, as the checks at
            // the end of the next test confirm.
            EXPECT_EQ(pst_mg[t][BLACK][s], pst_mg[t][WHITE][s ^ 56]);
            EXPECT_EQ(pst_eg[t][BLACK][s], pst_eg[t][WHITE][s ^ 56]);
        }
        EXPECT_EQ(passer_pst[BLACK][s], passer_pst[WHITE][s ^ 56]);
        EXPECT_EQ(candidate_pst[BLACK][s], candidate_pst[WHITE][s ^ 56]);
        EXPECT_EQ(weak_pawn_pst[BLACK][s], weak_pawn_pst[WHITE][s ^ 56]);
        EXPECT_EQ(duo_pst[BLACK][s], duo_pst[WHITE][s ^ 56]);
        EXPECT_EQ(bishop_block_pst[BLACK][s], bishop_block_pst[WHITE][s ^ 56]);
        EXPECT_EQ(knight_outpost_pst[BLACK][s], knight_outpost_pst[WHITE][s ^ 56]);
        EXPECT_EQ(bishop_outpost_pst[BLACK][s], bishop_outpost_pst[WHITE][s ^ 56]);
        // Square sets are mirrored with bswap64, which reverses the eight bytes of the set in the
        // same way s ^ 56 mirrors a single square.
        EXPECT_EQ(bishop_blockers[BLACK][s], bswap64(bishop_blockers[WHITE][s ^ 56]));
    }
}

struct SquareValue {
    int type;
    const char* square;
    int mg, eg;
};

TEST_F(EvalTablesTest, PieceSquareValuesFromWhitesSide) {
    const SquareValue cases[] = {
        {PAWN, "d4", 25, 0},     {PAWN, "c4", 6, 0},      {PAWN, "a2", -15, 0},    {PAWN, "b2", 0, 0},
        {PAWN, "h7", -15, 20},   {PAWN, "e6", 5, 5},      {PAWN, "e5", 15, 0},     {PAWN, "a8", 0, 0},
        {KNIGHT, "a1", -48, -48}, {KNIGHT, "h1", -48, -48}, {KNIGHT, "c1", -8, -16}, {KNIGHT, "d6", 16, 6},
        {KNIGHT, "a3", -10, -12}, {KNIGHT, "g2", -8, -8},  {BISHOP, "a1", -18, -18}, {BISHOP, "b3", 2, -3},
        {BISHOP, "d5", 8, 6},    {BISHOP, "h8", -8, -18}, {BISHOP, "e2", 2, 2},    {ROOK, "a7", 20, 20},
        {ROOK, "b2", -2, 0},     {ROOK, "d1", 4, 4},      {ROOK, "a1", 0, 0},      {ROOK, "g3", -2, 0},
        {QUEEN, "f3", 1, 1},     {QUEEN, "c3", 1, 0},     {QUEEN, "a8", 0, -24},   {QUEEN, "e1", -5, -8},
        {QUEEN, "d5", 3, 4},     {KING, "a1", 20, -10},   {KING, "b1", 40, 10},    {KING, "c1", 20, 20},
        {KING, "d1", -30, 30},   {KING, "e1", 0, 30},     {KING, "f1", -20, 20},   {KING, "g1", 40, 10},
        {KING, "h1", 20, -10},   {KING, "c2", -20, 30},   {KING, "g2", 15, 20},    {KING, "e4", -40, 60},
        {KING, "a8", -40, -10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pst_mg[c.type][WHITE][sq(c.square)], c.mg) << c.type << " " << c.square;
        EXPECT_EQ(pst_eg[c.type][WHITE][sq(c.square)], c.eg) << c.type << " " << c.square;
    }
    // Seen from Black's side: d5 is Black's d4, h8 Black's h1.
    EXPECT_EQ(pst_mg[PAWN][BLACK][sq("d5")], 25);
    EXPECT_EQ(pst_eg[KNIGHT][BLACK][sq("h8")], -48);
    // Black's f6 is White's f3, whose queen endgame entry is 1.
    EXPECT_EQ(pst_eg[QUEEN][BLACK][sq("f6")], 1);
}

TEST_F(EvalTablesTest, OtherSquareTables) {
    const char* files = "abcdefgh";
    // Indexed by rank 1..8, with index 0 unused. The value is the same on every file, and rank 8
    // holds 0 in both tables.
    const int passer[9] = {0, 0, 10, 10, 30, 50, 80, 120, 0};
    const int candidate[9] = {0, 0, 5, 5, 10, 20, 35, 0, 0};
    for (int rank = 1; rank <= 8; rank++)
        for (int f = 0; f < 8; f++) {
            char name[3] = {files[f], static_cast<char>('0' + rank), 0};
            EXPECT_EQ(passer_pst[WHITE][sq(name)], passer[rank]) << name;
            EXPECT_EQ(candidate_pst[WHITE][sq(name)], candidate[rank]) << name;
        }
    const struct {
        // Points to a [colour][64] table, so any of the i8 square tables fits the one case list.
        i8 (*table)[64];
        const char* square;
        int value;
    } cases[] = {
        {weak_pawn_pst, "d7", -18}, {weak_pawn_pst, "a2", -8},  {weak_pawn_pst, "d4", -15},
        {weak_pawn_pst, "c3", -12}, {weak_pawn_pst, "h6", -11}, {weak_pawn_pst, "e1", 0},
        {duo_pst, "d4", 10},        {duo_pst, "d2", -5},        {duo_pst, "d6", 15},
        {duo_pst, "h5", 0},         {duo_pst, "a5", 1},         {duo_pst, "c3", 3},
        {bishop_block_pst, "a1", -20}, {bishop_block_pst, "g2", -5}, {bishop_block_pst, "f1", -5},
        {bishop_block_pst, "h4", -10}, {bishop_block_pst, "b3", -10}, {bishop_block_pst, "d1", 0},
        {knight_outpost_pst, "a8", -1}, {knight_outpost_pst, "b7", -1}, {knight_outpost_pst, "c5", 3},
        {knight_outpost_pst, "f5", 6},  {knight_outpost_pst, "d5", 9},  {knight_outpost_pst, "e6", 12},
        {knight_outpost_pst, "c8", 0},  {bishop_outpost_pst, "d6", 8},  {bishop_outpost_pst, "c4", 2},
        {bishop_outpost_pst, "e5", 6},  {bishop_outpost_pst, "b6", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.table[WHITE][sq(c.square)], c.value) << c.square;
}

// The four closeness checks fit 7 minus the file distance plus the rank distance; for example, e4
// to d5 is 7 - (1 + 1) = 5 and a1 to h8 is 7 - 14 = -7.
TEST_F(EvalTablesTest, ClosenessAndBishopBlockers) {
    EXPECT_EQ(closeness[sq("a1")][sq("a1")], 7);
    EXPECT_EQ(closeness[sq("a1")][sq("h8")], -7);
    EXPECT_EQ(closeness[sq("e4")][sq("d5")], 5);
    EXPECT_EQ(closeness[sq("b2")][sq("b7")], 2);

    auto set_of = [](std::initializer_list<const char*> names) {
        u64 b = 0;
        for (const char* n : names) b |= u64(1) << sq(n);
        return b;
    };
    EXPECT_EQ(bishop_blockers[WHITE][sq("g2")], set_of({"f3"}));
    EXPECT_EQ(bishop_blockers[WHITE][sq("f1")], set_of({"e2", "d3"}));
    EXPECT_EQ(bishop_blockers[WHITE][sq("d3")], set_of({"e4", "c4"}));
    EXPECT_EQ(bishop_blockers[WHITE][sq("a4")], set_of({"b3"}));
    EXPECT_EQ(bishop_blockers[WHITE][sq("c5")], 0u);
    EXPECT_EQ(bishop_blockers[BLACK][sq("g7")], set_of({"f6"}));
    EXPECT_EQ(bishop_blockers[BLACK][sq("c8")], set_of({"d7", "e6"}));
    int entries = 0;
    for (int s = 0; s < 64; s++) entries += bishop_blockers[WHITE][s] != 0;
    // Only 20 white squares have a non-empty set of blocking squares.
    EXPECT_EQ(entries, 20);
}

// At defaults the curve steps every 7 units, so king_danger[i] is steps[i / 7] up to index 104 and
// 159 beyond. For example, 48 / 7 = 6 gives 53 and 49 / 7 = 7 gives 80.
TEST_F(EvalTablesTest, DangerCurveAtDefaults) {
    const int steps[15] = {1, 2, 4, 9, 17, 32, 53, 80, 106, 128, 142, 150, 155, 157, 158};
    for (int i = 0; i < 256; i++) EXPECT_EQ(king_danger[i], i / 7 < 15 ? steps[i / 7] : 159) << i;
    EXPECT_EQ(king_danger[48], 53);
    EXPECT_EQ(king_danger[49], 80);
    EXPECT_EQ(king_danger[255], 159);
}

TEST_F(EvalTablesTest, DangerCurveOptions) {
    // A step width of 1 makes index i take the i-th step, so index 7 gives 80.
    option_table[OPTION_KS_X3].current = 1;
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(king_danger[0], 1);
    EXPECT_EQ(king_danger[1], 2);
    EXPECT_EQ(king_danger[2], 4);
    EXPECT_EQ(king_danger[7], 80);
    i32 unit_steps[256];
    // Saved so the width-0 case can be compared with the width-1 curve byte for byte.
    std::memcpy(unit_steps, king_danger, sizeof king_danger);

    // A step width of 0 acts as 1 instead of dividing by zero.
    option_table[OPTION_KS_X3].current = 0;
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(std::memcmp(unit_steps, king_danger, sizeof king_danger), 0);

    // With the first option at 0 the whole curve is 0.
    option_table[OPTION_KS_X1].current = 0;
    set_eval_weights_for_side(WHITE);
    for (int i = 0; i < 256; i++) EXPECT_EQ(king_danger[i], 0);

    // Extreme exponents stay finite: the curve is 0 or x1.
    option_table[OPTION_KS_X1].current = 1024;
    option_table[OPTION_KS_X2].current = 1024;
    option_table[OPTION_KS_X3].current = 1024;
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(king_danger[0], 0);
    EXPECT_EQ(king_danger[255], 0);
    // With the second option at 0 and width 1, the curve runs from 512 at index 0 to 1024 at index
    // 255, half the first option up to all of it.
    option_table[OPTION_KS_X2].current = 0;
    option_table[OPTION_KS_X3].current = 1;
    set_eval_weights_for_side(WHITE);
    EXPECT_EQ(king_danger[0], 512);
    EXPECT_EQ(king_danger[255], 1024);
}

TEST_F(EvalTablesTest, PersonalityWeightsFollowTheRootSide) {
    EXPECT_EQ(king_danger_weight[WHITE], 64);
    EXPECT_EQ(king_danger_weight[BLACK], 64);
    EXPECT_EQ(mobility_weight[WHITE], 64);
    EXPECT_EQ(mobility_weight[BLACK], 76);  // 120 x 64 / 100 truncates
    EXPECT_EQ(passer_weight, 64);
    EXPECT_EQ(pawn_weight, 64);

    // Each weight here fits option × 64 / 100, truncated: 500 gives 320, 50 gives 32, 7 gives 4,
    // and 199 gives 127. With Black at the root, the aggression and activity values go to Black's
    // entries and caution to White's. White's mobility weight stays 76, the default of the
    // non-root side.
    option_table[OPTION_AGGRESSION].current = 0;
    option_table[OPTION_CAUTION].current = 500;
    option_table[OPTION_ACTIVITY].current = 50;
    option_table[OPTION_PASSERS].current = 7;
    option_table[OPTION_PAWN_STRUCTURE].current = 199;
    set_eval_weights_for_side(BLACK);
    EXPECT_EQ(king_danger_weight[BLACK], 0);
    EXPECT_EQ(king_danger_weight[WHITE], 320);
    EXPECT_EQ(mobility_weight[BLACK], 32);
    EXPECT_EQ(mobility_weight[WHITE], 76);
    EXPECT_EQ(passer_weight, 4);
    EXPECT_EQ(pawn_weight, 127);

    // The no-argument form takes the side to move of the game position.
    parse_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // The game position has White to move, so the options set above now apply to White's entries.
    set_eval_weights();
    EXPECT_EQ(king_danger_weight[WHITE], 0);
    EXPECT_EQ(mobility_weight[WHITE], 32);
}

// With both queens and all rooks off the board the table equals pst_eg, and at the start position
// it equals pst_mg. In between, each entry is the mean truncated toward zero: the queen on a8
// gives (0 - 24) / 2 = -12 and the knight on c1 (-8 - 16) / 2 = -12.
TEST_F(EvalTablesTest, OrderTableBlendsByRootPhase) {
    build_order_pst(position_of(START_FEN));
    EXPECT_EQ(std::memcmp(order_pst, pst_mg, sizeof order_pst), 0);

    build_order_pst(position_of("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1"));
    EXPECT_EQ(std::memcmp(order_pst, pst_eg, sizeof order_pst), 0);

    // Two queens and two rooks: phase 12, the truncated mean.
    build_order_pst(position_of("r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK3 w - - 0 1"));
    for (int c = 0; c < 2; c++) {
        // Black's entry is checked on the rank-flipped square, the same mirror as in
        // BlackTablesMirrorWhite.
        const int flip = c == WHITE ? 0 : 56;
        EXPECT_EQ(order_pst[KNIGHT][c][sq("a1") ^ flip], -48);
        EXPECT_EQ(order_pst[BISHOP][c][sq("a1") ^ flip], -18);
        EXPECT_EQ(order_pst[QUEEN][c][sq("a8") ^ flip], -12);
        EXPECT_EQ(order_pst[KING][c][sq("h1") ^ flip], 5);     // (20 - 10) / 2
        EXPECT_EQ(order_pst[BISHOP][c][sq("b3") ^ flip], 0);   // (2 - 3) / 2 truncates
        EXPECT_EQ(order_pst[KNIGHT][c][sq("c1") ^ flip], -12);
    }

    // The search-start form reads the game position.
    parse_fen(START_FEN);
    // Clearing the table first ensures that the equality below comes from build_order_pst()
    // reading the game position.
    std::memset(order_pst, 0, sizeof order_pst);
    build_order_pst();
    EXPECT_EQ(std::memcmp(order_pst, pst_mg, sizeof order_pst), 0);
}

// The options change piece_value and bishop_pair, but see_value, endgame_threshold and
// killer_floor keep their defaults. init_eval keeps the option values, and positions set up
// afterwards sum the new knight value of 300 into their material.
TEST_F(EvalTablesTest, PieceValueOptionsReachTheValuesButNotTheExchangeTable) {
    option_table[OPTION_KNIGHT].current = 300;
    option_table[OPTION_QUEEN].current = 900;
    option_table[OPTION_ROOK].current = 510;
    option_table[OPTION_BISHOP].current = 340;
    option_table[OPTION_BISHOP_PAIR].current = 55;
    apply_piece_values();
    EXPECT_EQ(piece_value[KNIGHT], 300);
    EXPECT_EQ(piece_value[QUEEN], 900);
    EXPECT_EQ(piece_value[ROOK], 510);
    EXPECT_EQ(piece_value[BISHOP], 340);
    EXPECT_EQ(bishop_pair, 55);
    EXPECT_EQ(piece_value[PAWN], 100);
    EXPECT_EQ(piece_value[KING], 0);
    EXPECT_EQ(see_value[KNIGHT], 325);
    EXPECT_EQ(see_value[QUEEN], 975);
    EXPECT_EQ(endgame_threshold, 1309);
    EXPECT_EQ(killer_floor, 80);

    // Start-up keeps option values set before it, and derives the fixed
    // values from the defaults.
    init_eval();
    EXPECT_EQ(piece_value[KNIGHT], 300);
    EXPECT_EQ(piece_value[QUEEN], 900);
    EXPECT_EQ(bishop_pair, 55);
    EXPECT_EQ(see_value[QUEEN], 975);
    EXPECT_EQ(see_value[KNIGHT], 325);
    EXPECT_EQ(endgame_threshold, 1309);

    // Positions set up afterwards sum the new values.
    Position p = position_of("4k3/8/8/8/8/8/8/3NK3 w - - 0 1");
    EXPECT_EQ(p.material[WHITE], 300);
}

}  // namespace
