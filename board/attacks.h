// Attack tables: single bits, masks, king and knight sets, and the shared
// magic-multiplication lookups for rooks and bishops.
#pragma once

#include "board/position.h"
#include "core/types.h"

struct MagicEntry {
    u64* attacks;
    u64 magic;  // top six bits are the index shift
    u64 mask;
    u64 rays;
};

constexpr int MAGIC_BLOCK_SIZE = 59008;

extern const u64 square_bit[66];
extern const u64 file_mask[8];
extern const u64 rank_mask[8];
extern const u64 square_colour_masks[2];  // [0] light squares, [1] dark squares
constexpr u64 light_squares = 0xAA55AA55AA55AA55ULL;
constexpr u64 dark_squares = 0x55AA55AA55AA55AAULL;

extern u64 diagonals[15];
extern u64 anti_diagonals[15];
extern u64 king_attacks[64];
extern u64 knight_attacks[64];
extern u64 rook_rays[64];
extern u64 pawn_attack_sets[2][64];  // [colour][square]: what a pawn of that colour there attacks
extern u8 first_rank_attacks[64][8];
extern u64 queen_side_files;
extern u64 king_side_files;
extern u64 edge_squares;
extern u64 not_h_file;
extern u64 not_a_file;

extern MagicEntry rook_magics[64];
extern MagicEntry bishop_magics[64];
extern u64 magic_block[MAGIC_BLOCK_SIZE];

// The callers then have the evaluation build its king zones and bishop masks
// (init_king_zones, init_bishop_blockers), which read these tables.
void init_bitboards();
void init_magics();

inline u64 get_rook_attacks(int sq, u64 occ) {
    const MagicEntry& e = rook_magics[sq];
    return e.attacks[((occ & e.mask) * e.magic) >> (e.magic >> 58)] & e.rays;
}
inline u64 get_bishop_attacks(int sq, u64 occ) {
    const MagicEntry& e = bishop_magics[sq];
    return e.attacks[((occ & e.mask) * e.magic) >> (e.magic >> 58)] & e.rays;
}
inline u64 get_queen_attacks(int sq, u64 occ) { return get_rook_attacks(sq, occ) | get_bishop_attacks(sq, occ); }
u64 get_rank_attacks(int sq, u64 occ);

inline u64 calc_pawn_attacks(int colour, u64 p) {
    if (colour == WHITE) return ((p & 0x00FEFEFEFEFEFEFEULL) << 7) | ((p & 0xFFFF7F7F7F7F7F7FULL) << 9);
    return ((p >> 7) & 0x00FEFEFEFEFEFEFEULL) | ((p >> 9) & 0x007F7F7F7F7F7F7FULL);
}

// Inlined: the search asks it at every node (is the king in check, can it be taken).
inline bool is_attacked(const Position& pos, int c, int sq) {
    // c's pawns that attack sq stand where a pawn of the other colour on sq would attack.
    if (pawn_attack_sets[c ^ 1][sq] & pos.pieces[c][PAWN]) return true;
    if (knight_attacks[sq] & pos.pieces[c][KNIGHT]) return true;
    if (king_attacks[sq] & pos.pieces[c][KING]) return true;
    const u64 occ = pos.occupied[WHITE] | pos.occupied[BLACK];
    const u64 rq = pos.pieces[c][ROOK] | pos.pieces[c][QUEEN];
    if ((rq & rook_magics[sq].rays) && (get_rook_attacks(sq, occ) & rq)) return true;
    const u64 bq = pos.pieces[c][BISHOP] | pos.pieces[c][QUEEN];
    if ((bq & bishop_magics[sq].rays) && (get_bishop_attacks(sq, occ) & bq)) return true;
    return false;
}

// Attack sets computed by walking the rays; slow, for start-up and tests.
u64 slow_rook_attacks(int sq, u64 occ);
u64 slow_bishop_attacks(int sq, u64 occ);
