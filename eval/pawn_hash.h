// The pawn hash: a fixed heap table in which the evaluation caches its
// pawn-structure terms by pawn key. A check word makes a slot of another
// structure, or one torn by two writers, miss.
#pragma once

#include "core/types.h"
#include "core/relaxed.h"

struct PawnHashEntry {
    u64 check;  // pawn key ^ mg ^ eg, both sign-extended; 0 marks an empty slot
    i16 mg;
    i16 eg;
};
static_assert(sizeof(PawnHashEntry) == 16);

constexpr i32 PAWN_HASH_DEFAULT_BYTES = 1 << 20;

extern PawnHashEntry* pawn_hash;
extern i32 pawn_hash_bytes;
// Slot mask; 0 means there is no table (never allocated, or allocation failed).
extern u64 pawn_hash_mask;
// Stores into empty slots since the last clear or allocation.
extern u64 pawn_hash_used;
// 1 once a store has written the table since its allocation or last clear.
extern u8 pawn_hash_dirty;

// Releases the old table and allocates an empty one of pawn_hash_bytes.
void alloc_pawn_hash();
// Empties every slot and resets the fill counter.
void clear_pawn_hash();
void free_pawn_hash();

inline u64 pawn_hash_check(u64 pawn_key, i32 mg, i32 eg) {
    return pawn_key ^ static_cast<u64>(static_cast<i64>(mg)) ^ static_cast<u64>(static_cast<i64>(eg));
}

// True on a hit, with the stored pair in mg and eg.
inline bool probe_pawn_hash(u64 pawn_key, i32& mg, i32& eg) {
    if (pawn_hash_mask == 0) return false;
    // Relaxed atomic accesses: helper threads share the table (see store).
    const PawnHashEntry& entry = pawn_hash[pawn_key & pawn_hash_mask];
    const u64 check = relaxed_load(entry.check);
    const i32 stored_mg = relaxed_load(entry.mg), stored_eg = relaxed_load(entry.eg);
    if (check != pawn_hash_check(pawn_key, stored_mg, stored_eg)) return false;
    mg = stored_mg;
    eg = stored_eg;
    return true;
}

// Always replaces the slot; values are kept as 16 bits.
inline void store_pawn_hash(u64 pawn_key, i32 mg, i32 eg) {
    if (pawn_hash_mask == 0) return;
    PawnHashEntry& entry = pawn_hash[pawn_key & pawn_hash_mask];
    // Every field moves through a relaxed atomic access so that helper threads
    // may share the table; a torn slot fails its check word. A slot two threads
    // fill at once may be counted twice.
    // The first store into an all-zero table meets an empty slot: this also
    // marks the table as written.
    if (relaxed_load(entry.check) == 0) {
        relaxed_store(pawn_hash_used, relaxed_load(pawn_hash_used) + 1);
        relaxed_store(pawn_hash_dirty, u8(1));
    }
    const i16 stored_mg = static_cast<i16>(mg), stored_eg = static_cast<i16>(eg);
    relaxed_store(entry.mg, stored_mg);
    relaxed_store(entry.eg, stored_eg);
    relaxed_store(entry.check, pawn_hash_check(pawn_key, stored_mg, stored_eg));
}
