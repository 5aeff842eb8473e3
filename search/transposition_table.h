// The transposition table: one entry per slot, chosen by key, always replaced;
// a check word makes a probe of another position or of a torn entry miss.
#pragma once

#include <cstddef>

#include "board/position.h"
#include "core/types.h"
#include "core/relaxed.h"

struct SearchFrame;

enum Bound : u8 { BOUND_EXACT = 0, BOUND_UPPER = 1, BOUND_LOWER = 2 };

struct HashEntry {
    u64 check;  // 0 marks an empty slot
    i16 score;
    u16 move;
    u8 contempt_side;  // not part of the check word
    u8 depth;
    u8 bound;
};
static_assert(sizeof(HashEntry) == 16);

extern HashEntry* hash_table;
extern u64 hash_entries;
extern u64 hash_mask;
extern u64 hash_used;
// 1 once a store has written the table since its allocation or last clear:
// a table still 0 reads as all zero and needs no clearing.
extern u8 hash_dirty;

// The allocator resize_tt uses: zero-filled memory from allocate_table, or
// null. Tests replace it to make an allocation fail.
extern void* (*tt_allocate)(std::size_t entries);
void* allocate_tt_entries(std::size_t entries);

inline u64 tt_check_word(u64 key, i32 side, i32 score, u32 move, u32 depth, u32 bound) {
    return key ^ static_cast<u64>(side) ^ static_cast<u64>(static_cast<i64>(static_cast<i16>(score))) ^ move ^ depth ^
           bound;
}

// True when the entry was stored for this key and side, whole.
inline bool tt_entry_matches(const HashEntry& e, u64 key, i32 side) {
    return e.check == tt_check_word(key, side, e.score, e.move, e.depth, e.bound);
}

// Every field of a slot moves through a relaxed atomic access, so that helper
// threads may probe a slot while another thread stores it; the check word goes
// last and rejects what a concurrent store tore.
inline HashEntry load_tt_entry(const HashEntry& slot) {
    HashEntry e;
    e.check = relaxed_load(slot.check);
    e.score = relaxed_load(slot.score);
    e.move = relaxed_load(slot.move);
    e.contempt_side = relaxed_load(slot.contempt_side);
    e.depth = relaxed_load(slot.depth);
    e.bound = relaxed_load(slot.bound);
    return e;
}
inline void write_tt_entry(HashEntry& slot, const HashEntry& e) {
    relaxed_store(slot.score, e.score);
    relaxed_store(slot.move, e.move);
    relaxed_store(slot.contempt_side, e.contempt_side);
    relaxed_store(slot.depth, e.depth);
    relaxed_store(slot.bound, e.bound);
    relaxed_store(slot.check, e.check);
}

inline void prefetch_tt(u64 key) {
    if (hash_entries != 0) __builtin_prefetch(&hash_table[key & hash_mask]);
}

// Usable score or SCORE_NONE; move is written on every check-word match.
i32 probe_tt(int thread, const Position& pos, const SearchFrame& frame, i32 alpha, i32 beta, Move& move);
void store_tt(int thread, const Position& pos, const SearchFrame& frame, i32 score, Bound bound, Move move);
// True when pos's slot holds an exact score for it, not only a bound.
bool tt_holds_exact(const Position& pos);
// A mate score stored at ply becomes relative to the storing node, and back.
inline i32 score_to_tt(i32 score, i32 ply) {
    if (score > 30000) return score + ply;
    if (score < -30000) return score - ply;
    return score;
}
inline i32 score_from_tt(i32 score, i32 ply) {
    if (score > 30000) return score - ply;
    if (score < -30000) return score + ply;
    return score;
}

// Brings the table to the size of option "Hash".
void resize_tt();
void free_tt();
void clear_tt();
