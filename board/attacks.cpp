/*
 * Builds every attack table the move generators and search read. init_bitboards fills the
 * fixed-shape sets: diagonals, king, knight and pawn attacks, rook lines and the one-rank slider
 * table. init_magics sets each square's multiplier, relevant-occupancy mask and empty-board rays.
 * It then fills magic_block by walking rays for every subset of each mask, with squares of one
 * group sharing a region. The ray walkers are the only source the magic entries are filled from,
 * so a lookup returns what walk would give for the same occupancy.
 */
#include "board/attacks.h"

// Indices 64 and 65 hold zero, so a lookup with either adds no square to a set.
const u64 square_bit[66] = {
#define B8(n) u64(1) << (n), u64(1) << (n + 1), u64(1) << (n + 2), u64(1) << (n + 3), \
              u64(1) << (n + 4), u64(1) << (n + 5), u64(1) << (n + 6), u64(1) << (n + 7)
    B8(0), B8(8), B8(16), B8(24), B8(32), B8(40), B8(48), B8(56), 0, 0,
#undef B8
};

// Entry i has bit i of every rank set; the FEN reader puts the a-file at bit 7 of a rank, so index
// 0 is the h-file.
const u64 file_mask[8] = {
    0x0101010101010101ULL, 0x0202020202020202ULL, 0x0404040404040404ULL, 0x0808080808080808ULL,
    0x1010101010101010ULL, 0x2020202020202020ULL, 0x4040404040404040ULL, 0x8080808080808080ULL,
};
const u64 rank_mask[8] = {
    0xFFULL, 0xFF00ULL, 0xFF0000ULL, 0xFF000000ULL,
    0xFF00000000ULL, 0xFF0000000000ULL, 0xFF000000000000ULL, 0xFF00000000000000ULL,
};
const u64 square_colour_masks[2] = {light_squares, dark_squares};

u64 diagonals[15];
u64 anti_diagonals[15];
u64 king_attacks[64];
u64 knight_attacks[64];
u64 rook_rays[64];
u64 pawn_attack_sets[2][64];
// The 8-bit attack set along one rank for a slider on file index f, given the six inner occupancy
// bits of that rank; the two end squares never shorten a ray, so they are dropped.
u8 first_rank_attacks[64][8];
u64 queen_side_files;
u64 king_side_files;
u64 edge_squares;
u64 not_h_file;
u64 not_a_file;

MagicEntry rook_magics[64];
MagicEntry bishop_magics[64];
u64 magic_block[MAGIC_BLOCK_SIZE];

// Squares sharing one region of magic_block, and the multipliers (whose top six
// bits are the index shift).
static const u8 rook_group[64] = {
    0, 1, 2, 3, 4, 5, 6, 7,
    1, 0, 3, 2, 5, 4, 7, 6,
    8, 9, 10, 11, 12, 13, 14, 15,
    9, 8, 11, 10, 13, 12, 15, 14,
    16, 17, 18, 19, 20, 21, 22, 23,
    17, 16, 19, 18, 21, 20, 23, 22,
    24, 25, 26, 27, 28, 29, 30, 31,
    25, 24, 27, 26, 29, 28, 31, 30,
};
static const u8 bishop_group[64] = {
    0, 2, 4, 4, 4, 4, 12, 14,
    0, 2, 5, 5, 5, 5, 12, 14,
    0, 2, 6, 6, 6, 6, 12, 14,
    0, 2, 7, 7, 7, 7, 12, 14,
    1, 3, 8, 8, 8, 8, 13, 15,
    1, 3, 9, 9, 9, 9, 13, 15,
    1, 3, 10, 10, 10, 10, 13, 15,
    1, 3, 11, 11, 11, 11, 13, 15,
};
static const u64 rook_multipliers[64] = {
    0xd080001020400080ULL, 0xd440001000200040ULL, 0xd480081000200080ULL, 0xd480040800100080ULL,
    0xd480020400080080ULL, 0xd480010200040080ULL, 0xd480008001000200ULL, 0xd080002040800100ULL,
    0xd400800020400080ULL, 0xd800400020005000ULL, 0xd800801000200080ULL, 0xd800800800100080ULL,
    0xd800800400080080ULL, 0xd800800200040080ULL, 0xd800800100020080ULL, 0xd400800040800100ULL,
    0xd400208000400080ULL, 0xd800404000201000ULL, 0xd800808010002000ULL, 0xd800808008001000ULL,
    0xd800808004000800ULL, 0xd800808002000400ULL, 0xd800010100020004ULL, 0xd400020000408104ULL,
    0xd400208080004000ULL, 0xd800200040005000ULL, 0xd800100080200080ULL, 0xd800080080100080ULL,
    0xd800040080080080ULL, 0xd800020080040080ULL, 0xd800010080800200ULL, 0xd400800080004100ULL,
    0xd400204000800080ULL, 0xd800200040401000ULL, 0xd800100080802000ULL, 0xd800080080801000ULL,
    0xd800040080800800ULL, 0xd800020080800400ULL, 0xd800020001010004ULL, 0xd400800040800100ULL,
    0xd400204000808000ULL, 0xd800200040008080ULL, 0xd800100020008080ULL, 0xd800080010008080ULL,
    0xd800040008008080ULL, 0xd800020004008080ULL, 0xd800010002008080ULL, 0xd400004081020004ULL,
    0xd8fffe99fecfaa00ULL, 0xdcfffe99fecfaa00ULL, 0xdd7fffadff9c2e00ULL, 0xdd3fffddffce9200ULL,
    0xdfffffe9ffe7ce00ULL, 0xdffffff5fff3e600ULL, 0xd800800100020080ULL, 0xd90ffff5f63c96a0ULL,
    0xd4fffcddfced714aULL, 0xd87ffcddfced714aULL, 0xd83fffcdffd88096ULL, 0xda7fffb9ffdfb5f6ULL,
    0xd91fffddffdbf4d6ULL, 0xd401000204000801ULL, 0xd401000082000401ULL, 0xd401fffaabfad1a2ULL,
};
static const u64 bishop_multipliers[64] = {
    0xefedf9fd7cfcffffULL, 0xf00962854a77f576ULL, 0xec04010202000000ULL, 0xec04040080000000ULL,
    0xec01104000000000ULL, 0xec00821040000000ULL, 0xf00a66c64a7ef576ULL, 0xeffdfdfcbd79ffffULL,
    0xf00846a64a34fff6ULL, 0xf0087a874a3cf7f6ULL, 0xec00040102020000ULL, 0xec00040400800000ULL,
    0xec00011040000000ULL, 0xec00008210400000ULL, 0xf00864ae59b4ff76ULL, 0xf00860af4b35ff76ULL,
    0xf3c01af56cf4cffbULL, 0xf1a01cfad64aaffcULL, 0xe401000202020200ULL, 0xe400800802004000ULL,
    0xe400800400a00000ULL, 0xe400200100884000ULL, 0xf00c028f5b34ff76ULL, 0xf00a028e5ab4df76ULL,
    0xec02080010101000ULL, 0xec01040008080800ULL, 0xe400208004010400ULL, 0xdc00404004010200ULL,
    0xdc00840000802000ULL, 0xe400404002011000ULL, 0xec00808001041000ULL, 0xec00404000820800ULL,
    0xec01041000202000ULL, 0xec00820800101000ULL, 0xe400104400080800ULL, 0xdc00020080080080ULL,
    0xdc00404040040100ULL, 0xe400808100020100ULL, 0xec01010100020800ULL, 0xec00808080010400ULL,
    0xf0efd9b54bfcc09fULL, 0xf15ffa765afd602bULL, 0xe400082088001000ULL, 0xe400002011000800ULL,
    0xe400080100400400ULL, 0xe401010101000200ULL, 0xf3ff9a5cf4ca0c01ULL, 0xf3ffcd8e7c587601ULL,
    0xf00ff2865334f576ULL, 0xf00bf6ce5924f576ULL, 0xec00002084100000ULL, 0xec00000020880000ULL,
    0xec00001002020000ULL, 0xec00040408020000ULL, 0xf3ffb7dc36ca8c89ULL, 0xf3ff8a54f4ca2c89ULL,
    0xeffffcfcfd79edffULL, 0xf00863fccb147576ULL, 0xec00000020841000ULL, 0xec00000000208800ULL,
    0xec00000010020200ULL, 0xec00000404080200ULL, 0xf0087e8e4bb2f736ULL, 0xefff9e4ef4ca2c89ULL,
};

// Steps out from sq in each of the four directions until leaving the board; the first occupied
// square met is included and ends that ray, whatever its colour. For example, from square 0 with
// bit 2 occupied, direction {0, 1} adds bits 1 and 2.
static u64 walk(int sq, u64 occ, const int (*dirs)[2]) {
    u64 result = 0;
    const int r0 = sq >> 3, f0 = sq & 7;
    for (int d = 0; d < 4; d++) {
        int r = r0 + dirs[d][0], f = f0 + dirs[d][1];
        while (r >= 0 && r < 8 && f >= 0 && f < 8) {
            u64 b = u64(1) << (r * 8 + f);
            result |= b;
            if (occ & b) break;
            r += dirs[d][0];
            f += dirs[d][1];
        }
    }
    return result;
}

static const int rook_dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
static const int bishop_dirs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

u64 slow_rook_attacks(int sq, u64 occ) { return walk(sq, occ, rook_dirs); }
u64 slow_bishop_attacks(int sq, u64 occ) { return walk(sq, occ, bishop_dirs); }

// The relevant occupancy: the empty-board rays without the last square of each direction.
static u64 relevant_mask(int sq, const int (*dirs)[2]) {
    u64 result = 0;
    const int r0 = sq >> 3, f0 = sq & 7;
    for (int d = 0; d < 4; d++) {
        int r = r0 + dirs[d][0], f = f0 + dirs[d][1];
        // The test looks one step ahead, so the last on-board square of each direction is never
        // added.
        while (r + dirs[d][0] >= 0 && r + dirs[d][0] < 8 && f + dirs[d][1] >= 0 && f + dirs[d][1] < 8) {
            result |= u64(1) << (r * 8 + f);
            r += dirs[d][0];
            f += dirs[d][1];
        }
    }
    return result;
}

void init_bitboards() {
    const u64 diag = 0x8040201008040201ULL, anti = 0x0102040810204080ULL;
    for (int i = 0; i < 15; i++) {
        // The shifts keep rank minus file index equal to i - 7 for diagonals and rank plus file
        // index equal to i for anti-diagonals; bits pushed past either end of the word fall off,
        // leaving the shorter lines.
        diagonals[i] = i >= 7 ? diag << (8 * (i - 7)) : diag >> (8 * (7 - i));
        anti_diagonals[i] = i >= 7 ? anti << (8 * (i - 7)) : anti >> (8 * (7 - i));
    }
    for (int sq = 0; sq < 64; sq++) {
        const u64 b = u64(1) << sq;
        const u64 toward_h = (b >> 1) & 0x7F7F7F7F7F7F7F7FULL;  // file index - 1
        const u64 toward_a = (b << 1) & 0xFEFEFEFEFEFEFEFEULL;  // file index + 1
        // The square with its two side neighbours; shifting that row one rank up and down gives
        // the 3x3 block, and the square itself is then removed. Shifts past rank 1 or 8 drop out
        // of the word.
        u64 row = b | toward_h | toward_a;
        king_attacks[sq] = (row | (row << 8) | (row >> 8)) & ~b;
        const u64 h1 = toward_h, a1 = toward_a;
        // Two-file shifts need masks that clear two wrapped file bits. They pair with one-rank
        // moves, while one-file shifts pair with two-rank moves, which together give the eight
        // knight jumps.
        const u64 h2 = (b >> 2) & 0x3F3F3F3F3F3F3F3FULL, a2 = (b << 2) & 0xFCFCFCFCFCFCFCFCULL;
        knight_attacks[sq] = ((h1 | a1) << 16) | ((h1 | a1) >> 16) | ((h2 | a2) << 8) | ((h2 | a2) >> 8);
        // The square lies on both its rank and its file, so XOR cancels it and leaves the two
        // lines without it.
        rook_rays[sq] = rank_mask[sq >> 3] ^ file_mask[sq & 7];
        pawn_attack_sets[WHITE][sq] = calc_pawn_attacks(WHITE, b);
        pawn_attack_sets[BLACK][sq] = calc_pawn_attacks(BLACK, b);
    }
    for (int inner = 0; inner < 64; inner++) {
        // Puts the six inner bits at positions 1 to 6, matching get_rank_attacks, which drops bit
        // 0 with its shift. For example, inner 0b000100 sets bit 3, and a slider on f = 0 then
        // attacks bits 1, 2 and 3.
        const int occ = inner << 1;
        for (int f = 0; f < 8; f++) {
            int a = 0;
            for (int x = f + 1; x < 8; x++) {
                a |= 1 << x;
                if (occ & (1 << x)) break;
            }
            for (int x = f - 1; x >= 0; x--) {
                a |= 1 << x;
                if (occ & (1 << x)) break;
            }
            first_rank_attacks[inner][f] = static_cast<u8>(a);
        }
    }
    queen_side_files = 0xF0F0F0F0F0F0F0F0ULL;
    king_side_files = 0x0F0F0F0F0F0F0F0FULL;
    edge_squares = 0xFF808080808080FFULL;
    not_h_file = 0xFEFEFEFEFEFEFEFEULL;
    not_a_file = 0x7F7F7F7F7F7F7F7FULL;
}

// Handles group numbers in rising order. Every square of a group gets the same start offset, and
// every subset of its mask ORs its attack set in at the multiplied index. Entries of different
// squares thus merge, and the lookup keeps only the bits inside the square's own empty-board rays.
// The region's length is one past the highest index any member used. The first group number with
// no member ends the loop, and the next free offset is returned.
static int fill_regions(MagicEntry* entries, const u8* group, u64 (*attacks)(int, u64), int offset) {
    for (int g = 0;; g++) {
        int largest = -1;
        for (int sq = 0; sq < 64; sq++) {
            if (group[sq] != g) continue;
            MagicEntry& e = entries[sq];
            e.attacks = magic_block + offset;
            // The shift is read from the multiplier itself; a shift of 52, say, leaves 12 index
            // bits and 4096 slots.
            const int shift = static_cast<int>(e.magic >> 58);
            u64 occ = 0;
            do {
                const int index = static_cast<int>((occ * e.magic) >> shift);
                e.attacks[index] |= attacks(sq, occ);
                if (index > largest) largest = index;
                // Visits every subset of the mask once, starting from the empty set and wrapping
                // back to 0 after the full mask; mask 0b101 gives 0b001, 0b100, 0b101, then 0.
                occ = (occ - e.mask) & e.mask;
            } while (occ);
        }
        if (largest < 0) return offset;
        offset += largest + 1;
    }
}

void init_magics() {
    // fill_regions ORs into the block, so it has to start empty.
    std::memset(magic_block, 0, sizeof magic_block);
    for (int sq = 0; sq < 64; sq++) {
        // The attacks pointer is set by fill_regions; rays is the empty-board attack set that
        // every lookup is ANDed with.
        rook_magics[sq] = {nullptr, rook_multipliers[sq], relevant_mask(sq, rook_dirs), slow_rook_attacks(sq, 0)};
        bishop_magics[sq] = {nullptr, bishop_multipliers[sq], relevant_mask(sq, bishop_dirs),
                             slow_bishop_attacks(sq, 0)};
    }
    // Rook regions take the block from offset 0 and bishop regions follow from the offset this
    // returns.
    int offset = fill_regions(rook_magics, rook_group, slow_rook_attacks, 0);
    fill_regions(bishop_magics, bishop_group, slow_bishop_attacks, offset);
}

u64 get_rank_attacks(int sq, u64 occ) {
    const int shift = sq & 0x38;
    // shift is eight times the rank and brings that rank to the low byte; >> 1 and & 63 keep its
    // six inner bits. The byte looked up is then moved back to the rank, so square 10 reads the
    // second rank with shift 8.
    return u64(first_rank_attacks[((occ >> shift) >> 1) & 63][sq & 7]) << shift;
}
