#include "search/transposition_table.h"

#include <cstdint>
#include <cstring>

#include "core/option_values.h"
#include "platform/huge_pages.h"
#include "platform/page_warmer.h"
#include "search/root_state.h"
#include "core/search_state.h"
#include "search/thread_block.h"

HashEntry* hash_table = nullptr;
u64 hash_entries = 0;
u64 hash_mask = 0;
u64 hash_used = 0;
u8 hash_dirty = 0;

void* allocate_tt_entries(std::size_t entries) {
    if (entries > SIZE_MAX / sizeof(HashEntry)) return nullptr;
    return allocate_table(entries * sizeof(HashEntry));
}
void* (*tt_allocate)(std::size_t entries) = allocate_tt_entries;

i32 probe_tt(int thread, const Position& pos, const SearchFrame& frame, i32 alpha, i32 beta, Move& move) {
    if (hash_entries == 0) return SCORE_NONE;
    const HashEntry entry = load_tt_entry(hash_table[pos.key & hash_mask]);
    if (!tt_entry_matches(entry, pos.key, pos.side)) return SCORE_NONE;
    move = entry.move;
    if (entry.depth < frame.depth / ONE_PLY || pos.fifty >= 76 || entry.contempt_side != engine_side)
        return SCORE_NONE;
    const i32 s = score_from_tt(entry.score, thread_block(thread).ply);
    if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_UPPER && s <= alpha) ||
        (entry.bound == BOUND_LOWER && s >= beta))
        return s;
    return SCORE_NONE;
}

bool tt_holds_exact(const Position& pos) {
    if (hash_entries == 0) return false;
    const HashEntry entry = load_tt_entry(hash_table[pos.key & hash_mask]);
    return tt_entry_matches(entry, pos.key, pos.side) && entry.bound == BOUND_EXACT;
}

void store_tt(int thread, const Position& pos, const SearchFrame& frame, i32 score, Bound bound, Move move) {
    if (hash_entries == 0 || search_state == SEARCH_IDLE) return;
    HashEntry& slot = hash_table[pos.key & hash_mask];
    i32 s = score_to_tt(score, thread_block(thread).ply);
    if (pos.fifty > 75) {
        s = SCORE_ILLEGAL;
        bound = BOUND_UPPER;
    }
    // Two threads filling the same empty slot may both count it: the figure
    // only feeds "hashfull".
    // The first store into an all-zero table always meets an empty slot, so
    // this branch also marks the table as written.
    if (relaxed_load(slot.check) == 0) {
        relaxed_store(hash_used, relaxed_load(hash_used) + 1);
        relaxed_store(hash_dirty, u8(1));
    }
    HashEntry entry;
    entry.depth = static_cast<u8>(frame.depth > 0 ? frame.depth / ONE_PLY : 0);
    entry.score = static_cast<i16>(s);
    entry.bound = bound;
    entry.contempt_side = static_cast<u8>(engine_side);
    entry.move = move;
    entry.check = tt_check_word(pos.key, pos.side, s, move, entry.depth, bound);
    write_tt_entry(slot, entry);
}

void free_tt() {
    stop_warming(hash_table);
    release_table(hash_table, hash_entries * sizeof(HashEntry));
    hash_table = nullptr;
    hash_dirty = 0;
    hash_entries = 0;
    hash_mask = 0;
}

void resize_tt() {
    const u64 n = static_cast<u64>(option_value(OPTION_HASH)) * 65536;
    if (n == hash_entries) return;
    HashEntry* table = static_cast<HashEntry*>(tt_allocate(n));
    if (table == nullptr) {
        free_tt();
        return;
    }
    stop_warming(hash_table);
    // The fill counts what the new table holds: the old count would pass the
    // new size after a shrink.
    u64 held = 0;
    // An unwritten table has nothing to carry over, and copying its zeros
    // would only fault in the new table's pages.
    if (!hash_dirty) {
    } else if (n <= hash_entries) {
        std::memcpy(table, hash_table, n * sizeof(HashEntry));
        for (u64 i = 0; i < n; i++) held += table[i].check != 0;
    } else {
        for (u64 i = 0; i < hash_entries; i++) {
            const HashEntry& e = hash_table[i];
            if (e.check == 0) continue;
            // The check word without the entry's own fields is key ^ side; the
            // side sits in bit 0, which the old slot index still holds from the key.
            const u64 keyside = e.check ^ static_cast<u64>(static_cast<i64>(e.score)) ^ e.move ^ e.depth ^ e.bound;
            const u64 key = (keyside & ~u64(1)) | (i & 1);
            HashEntry& slot = table[key & (n - 1)];
            held += slot.check == 0;
            slot = e;
        }
    }
    hash_used = held;
    release_table(hash_table, hash_entries * sizeof(HashEntry));
    hash_table = table;
    hash_entries = n;
    hash_mask = n - 1;
    // The pages come in beside the search rather than inside its clock; the
    // entries just carried over are not disturbed.
    warm_pages(hash_table, n * sizeof(HashEntry));
}

void clear_tt() {
    hash_used = 0;
    // Zeroing an untouched table would only fault in its pages; zeroing a
    // written one faults in all that the warming had still to do.
    if (hash_table != nullptr && hash_dirty) {
        stop_warming(hash_table);
        std::memset(hash_table, 0, hash_entries * sizeof(HashEntry));
    }
    hash_dirty = 0;
}
