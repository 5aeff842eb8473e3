#include "eval/pawn_hash.h"

#include "platform/huge_pages.h"
#include "platform/page_warmer.h"

PawnHashEntry* pawn_hash = nullptr;
i32 pawn_hash_bytes = 0;
u64 pawn_hash_mask = 0;
u64 pawn_hash_used = 0;
u8 pawn_hash_dirty = 0;

void free_pawn_hash() {
    stop_warming(pawn_hash);
    if (pawn_hash != nullptr) release_table(pawn_hash, (pawn_hash_mask + 1) * sizeof(PawnHashEntry));
    pawn_hash = nullptr;
    pawn_hash_mask = 0;
    pawn_hash_dirty = 0;
}

void alloc_pawn_hash() {
    const u64 entries = pawn_hash_bytes > 0 ? static_cast<u64>(pawn_hash_bytes) / sizeof(PawnHashEntry) : 0;
    // An unwritten table of the size asked for is as empty as a new one.
    if (pawn_hash != nullptr && !pawn_hash_dirty && entries == pawn_hash_mask + 1) {
        pawn_hash_used = 0;
        return;
    }
    free_pawn_hash();
    // Fewer than one entry would give a mask reaching past the table.
    if (entries == 0) return;
    pawn_hash = static_cast<PawnHashEntry*>(allocate_table(entries * sizeof(PawnHashEntry)));
    if (pawn_hash == nullptr) return;  // the evaluation runs on without a pawn hash
    pawn_hash_mask = entries - 1;
    pawn_hash_used = 0;
    // The first search would otherwise fault in nearly every page of it.
    warm_pages(pawn_hash, entries * sizeof(PawnHashEntry));
}

void clear_pawn_hash() {
    pawn_hash_used = 0;
    if (pawn_hash == nullptr || !pawn_hash_dirty) return;
    pawn_hash_dirty = 0;
    stop_warming(pawn_hash);
    for (u64 i = 0; i <= pawn_hash_mask; i++) pawn_hash[i] = PawnHashEntry{};
}
