// Colour-relative Zobrist keys: unaligned 8-byte windows into one constant string.
#pragma once

#include "core/types.h"

struct Position;

extern const u8 zobrist_bytes[391];
extern u8 castle_key_bytes[16];
extern u8 ep_key_bytes[16];

// Fills castle_key_bytes and ep_key_bytes; run by the hash-table start-up.
void init_key_bytes();

inline u64 get_piece_key(int type, int swap, int rel_square) {
    u64 k = load_u64(zobrist_bytes + type * 64 + rel_square);
    return swap ? bswap64(k) : k;
}
inline u64 get_castle_key(int swap, int right_index) {
    u64 k = load_u64(castle_key_bytes + (right_index & 1));
    return swap ? bswap64(k) : k;
}
inline u64 get_ep_key(int swap, int file) {
    u64 k = load_u64(ep_key_bytes + file);
    return swap ? bswap64(k) : k;
}

u64 predict_key(const Position& pos, Move m);

// The key and pawn key computed from scratch, for tests and checks.
u64 compute_key(const Position& pos);
u64 compute_pawn_key(const Position& pos);
