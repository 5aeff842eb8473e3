/*
 * Checks the sliding-piece lookups against slow ray walks, the layout of their shared table block
 * and the fixed tables for pawns, knights, kings, lines and edges, then is_attacked on positions
 * read from FEN. Every test's fixture calls init_tables_once first, so all tables are filled
 * before any lookup, and the FEN cases go through parse_fen and read the resulting root_position.
 */
#include <gtest/gtest.h>

#include <random>

#include "board/attacks.h"
#include "tests/test_support.h"

namespace {

// Expected index width per square for rook lookups, compared below against the width each
// multiplier carries in its own top six bits.
static const u8 rook_index_bits[64] = {
    12, 11, 11, 11, 11, 11, 11, 12,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    11, 10, 10, 10, 10, 10, 10, 11,
    10, 9, 9, 9, 9, 9, 10, 10,
    11, 10, 10, 10, 10, 11, 11, 11,
};
// The same expected widths for the bishop lookups.
static const u8 bishop_index_bits[64] = {
    5, 4, 5, 5, 5, 5, 4, 5,
    4, 4, 5, 5, 5, 5, 4, 4,
    4, 4, 7, 7, 7, 7, 4, 4,
    5, 5, 7, 9, 9, 7, 5, 5,
    5, 5, 7, 9, 9, 7, 5, 5,
    4, 4, 7, 7, 7, 7, 4, 4,
    4, 4, 5, 5, 5, 5, 4, 4,
    5, 4, 5, 5, 5, 5, 4, 5,
};
class AttacksTest : public ::testing::Test {
protected:
    void SetUp() override { init_tables_once(); }
};

TEST_F(AttacksTest, MagicLookupsMatchRayWalksForEverySubsetAndRandomBoards) {
    // A fixed seed makes any failing board reproducible from the occupancy printed with the
    // assertion.
    std::mt19937_64 rng(12345);
    for (int s = 0; s < 64; s++) {
        // Every subset of the relevant mask, with noise outside it.
        for (int kind = 0; kind < 2; kind++) {
            const MagicEntry& e = kind ? bishop_magics[s] : rook_magics[s];
            u64 occ = 0;
            do {
                // Bits outside the mask lie on edge squares or off the rays, where a ray walk
                // stops anyway, so random noise there must leave the lookup equal to the walk.
                u64 noisy = occ | (rng() & ~e.mask);
                u64 want = kind ? slow_bishop_attacks(s, noisy) : slow_rook_attacks(s, noisy);
                u64 got = kind ? get_bishop_attacks(s, noisy) : get_rook_attacks(s, noisy);
                ASSERT_EQ(got, want) << "square " << s << " kind " << kind << " occ " << noisy;
                // Carry-Rippler step: moves to the next subset of the mask and wraps to zero after
                // the full mask, which ends the loop; for mask 1010 it visits 0000, 0010, 1000,
                // 1010.
                occ = (occ - e.mask) & e.mask;
            } while (occ);
        }
        for (int i = 0; i < 2000; i++) {
            // ANDing two draws sets each bit with probability one quarter, so these boards are
            // sparser than a single draw.
            u64 occ = rng() & rng();
            ASSERT_EQ(get_rook_attacks(s, occ), slow_rook_attacks(s, occ));
            ASSERT_EQ(get_bishop_attacks(s, occ), slow_bishop_attacks(s, occ));
            ASSERT_EQ(get_queen_attacks(s, occ), slow_rook_attacks(s, occ) | slow_bishop_attacks(s, occ));
            // Rank attacks are the rook's attacks cut to the rank of s, which s >> 3 selects.
            ASSERT_EQ(get_rank_attacks(s, occ), slow_rook_attacks(s, occ) & rank_mask[s >> 3]);
        }
    }
}

TEST_F(AttacksTest, RegionsFillTheSharedBlockExactly) {
    // Index widths come from the multipliers' top bits.
    for (int s = 0; s < 64; s++) {
        // magic >> 58 keeps the top six bits as the shift, and 64 minus it is the index width: a
        // shift of 52 means 12 bits, 4096 entries.
        EXPECT_EQ(64 - int(rook_magics[s].magic >> 58), rook_index_bits[s]) << s;
        EXPECT_EQ(64 - int(bishop_magics[s].magic >> 58), bishop_index_bits[s]) << s;
    }
    // Rooks start at the block's beginning, bishops right after the 57,344 rook entries.
    EXPECT_EQ(rook_magics[0].attacks, magic_block);
    u64* lowest_bishop = bishop_magics[0].attacks;
    u64* highest_end = nullptr;
    for (int s = 0; s < 64; s++) {
        if (bishop_magics[s].attacks < lowest_bishop) lowest_bishop = bishop_magics[s].attacks;
        // Each region holds 2 to the power of its width entries from its start; the furthest end
        // must stay inside the block.
        u64* end = bishop_magics[s].attacks + (u64(1) << (64 - (bishop_magics[s].magic >> 58)));
        if (!highest_end || end > highest_end) highest_end = end;
    }
    EXPECT_EQ(lowest_bishop - magic_block, 57344);
    EXPECT_LE(highest_end - magic_block, MAGIC_BLOCK_SIZE);
    // h1 and g2 share a region, yet neither sees the other's attacks.
    EXPECT_EQ(rook_magics[0].attacks, rook_magics[9].attacks);
    // With no blockers square 0 reads its empty-occupancy entry, which must be its whole ray.
    EXPECT_EQ(get_rook_attacks(0, 0), rook_rays[0]);
}

TEST_F(AttacksTest, FixedTablesAndEdgeCases) {
    // Indices 64 and 65 hold empty sets, so reading square_bit one or two past the board adds no
    // bits.
    EXPECT_EQ(square_bit[64], 0u);
    EXPECT_EQ(square_bit[65], 0u);
    EXPECT_EQ(square_bit[63], u64(1) << 63);
    // From a1 on an empty board the rook sees file_mask[7] and rank_mask[0], so in this layout a1
    // lies on file_mask[7].
    EXPECT_EQ(get_rook_attacks(sq("a1"), 0), (file_mask[7] | rank_mask[0]) & ~square_bit[sq("a1")]);
    u64 a4 = square_bit[sq("a4")];
    // A blocker on a4 ends the ray up the file and is itself included as a target.
    u64 up = get_rook_attacks(sq("a1"), a4) & file_mask[7];
    EXPECT_EQ(up, square_bit[sq("a2")] | square_bit[sq("a3")] | a4);
    // Pawns on an edge file get a single attack, with no wrap onto the far file.
    EXPECT_EQ(calc_pawn_attacks(WHITE, square_bit[sq("h2")]), square_bit[sq("g3")]);
    EXPECT_EQ(calc_pawn_attacks(BLACK, square_bit[sq("a7")]), square_bit[sq("b6")]);
    EXPECT_TRUE(edge_squares & square_bit[sq("h1")]);
    EXPECT_TRUE(edge_squares & square_bit[sq("h8")]);
    EXPECT_FALSE(edge_squares & square_bit[sq("h4")]);
    EXPECT_EQ(diagonals[7], 0x8040201008040201ULL);
    EXPECT_EQ(anti_diagonals[7], 0x0102040810204080ULL);
    for (int s = 0; s < 64; s++) {
        // Diagonal index is rank minus file plus 7 (0 to 14), anti-diagonal rank plus file; square
        // 0 lands on diagonals[7] and anti_diagonals[0].
        EXPECT_TRUE(diagonals[(s >> 3) - (s & 7) + 7] & square_bit[s]);
        EXPECT_TRUE(anti_diagonals[(s >> 3) + (s & 7)] & square_bit[s]);
    }
    EXPECT_EQ(popcount(knight_attacks[sq("a1")]), 2);
    EXPECT_EQ(popcount(knight_attacks[sq("h8")]), 2);
    EXPECT_EQ(popcount(knight_attacks[sq("d4")]), 8);
    EXPECT_EQ(knight_attacks[sq("h1")], square_bit[sq("g3")] | square_bit[sq("f2")]);
    EXPECT_EQ(popcount(king_attacks[sq("h1")]), 3);
    EXPECT_EQ(popcount(king_attacks[sq("e4")]), 8);
    // No wrap: a king on a5 reaches nothing on the opposite edge file.
    EXPECT_EQ(king_attacks[sq("a5")] & file_mask[0], 0u);
}

TEST_F(AttacksTest, IsAttackedByEachPieceKind) {
    struct Case {
        const char* fen;
        int colour;
        const char* square;
        bool attacked;
    } cases[] = {
        {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", WHITE, "e5", true},
        {"4k3/8/8/3P4/8/8/8/4K3 w - - 0 1", WHITE, "e5", false},
        {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", WHITE, "b3", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", WHITE, "a8", true},
        {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", WHITE, "a8", false},
        {"4k3/8/8/8/8/8/8/B3K3 w - - 0 1", WHITE, "h8", true},
        {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", WHITE, "d4", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, "d7", true},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", BLACK, "d6", false},
    };
    for (const Case& c : cases) {
        // colour is the attacking side; the last two cases have only kings, where the black king
        // on e8 covers d7 but not d6.
        capture_stdout([&] { parse_fen(c.fen); });
        EXPECT_EQ(is_attacked(root_position, c.colour, sq(c.square)), c.attacked) << c.fen << " " << c.square;
    }
}

}  // namespace
