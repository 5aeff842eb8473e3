/*
 * Keeps move lists of earlier searches under position keys. A slot holds a key, a list of
 * PV_LIST_SIZE entries, its count and an age mark. Slots from 0 to pv_store_used - 1 are in use,
 * and lookup scans them in order. Lists made with black to move are stored with every move XORed
 * with MOVE_MIRROR and are XORed back on lookup. Storing or finding a slot sets mark bit 2, which
 * each aging shifts right, and dirty records writes so that a clear or a same-size allocation can
 * skip its work.
 */
#include "search/pv_store.h"

#include <cstdlib>
#include <cstring>

#include "search/thread_block.h"

u64* pv_store_keys = nullptr;
MoveEntry (*pv_store_lists)[PV_LIST_SIZE] = nullptr;
u8* pv_store_marks = nullptr;
u8* pv_store_counts = nullptr;
i32 pv_store_slots = 0;
i32 pv_store_used = 0;
i32 pv_store_bytes = PV_STORE_DEFAULT_BYTES;
u8 pv_store_dirty = 0;

static void mirror_moves(MoveEntry* list) {
    // Applying the XOR twice gives back the original move, so the same call both stores and
    // restores.
    for (int i = 0; i < PV_LIST_SIZE; i++) list[i].move ^= MOVE_MIRROR;
}

bool store_pv_list(int thread, int slot, const MoveEntry* list) {
    if (slot < 0 || slot >= pv_store_slots) return false;
    // Writing the first free slot extends the used range by one.
    if (slot == pv_store_used) pv_store_used++;
    pv_store_dirty = 1;
    const Position& pos = thread_position(thread);
    std::memcpy(pv_store_lists[slot], list, sizeof(pv_store_lists[slot]));
    pv_store_marks[slot] |= 2;
    pv_store_keys[slot] = pos.key;
    // The mirroring happens after the copy, so the caller's list is left unchanged.
    if (pos.side == BLACK) mirror_moves(pv_store_lists[slot]);
    return true;
}

int lookup_pv_list(int thread, MoveEntry* list) {
    if (pv_store_used <= 0) return -1;
    const Position& pos = thread_position(thread);
    for (int slot = 0; slot < pv_store_used; slot++) {
        // The first slot with a matching key wins.
        if (pv_store_keys[slot] != pos.key) continue;
        std::memcpy(list, pv_store_lists[slot], sizeof(pv_store_lists[slot]));
        pv_store_marks[slot] |= 2;
        if (pos.side == BLACK) mirror_moves(list);
        return slot;
    }
    return -1;
}

void age_pv_store() {
    if (pv_store_slots <= 0) return;
    // A slot touched since the last aging falls from 2 to 1. A slot untouched through two agings
    // reaches 0 and counts as free.
    for (int i = 0; i < pv_store_slots; i++) pv_store_marks[i] >>= 1;
    int j = 0, k = pv_store_slots - 1;
    while (j < k) {
        // Free slots low in the table are filled from live slots taken from the top, so the order
        // of slots is not kept.
        if (pv_store_marks[j] == 0) {
            while (k > j && pv_store_marks[k] == 0) k--;
            if (k == j) break;
            pv_store_marks[j] = pv_store_marks[k];
            pv_store_counts[j] = pv_store_counts[k];
            pv_store_keys[j] = pv_store_keys[k];
            std::memcpy(pv_store_lists[j], pv_store_lists[k], sizeof(pv_store_lists[j]));
            pv_store_marks[k] = 0;
        }
        j++;
    }
    // Example: marks 1, 0, 1, 0 after the shift move slot 2 into slot 1, leaving used = 2.
    pv_store_used = j + (j < pv_store_slots && pv_store_marks[j] != 0 ? 1 : 0);
}

void free_pv_store() {
    std::free(pv_store_keys);
    std::free(pv_store_lists);
    std::free(pv_store_marks);
    std::free(pv_store_counts);
    pv_store_keys = nullptr;
    pv_store_lists = nullptr;
    pv_store_marks = nullptr;
    pv_store_counts = nullptr;
    pv_store_slots = 0;
    pv_store_used = 0;
    pv_store_dirty = 0;
}

void alloc_pv_store() {
    // Each slot is budgeted at 1024 bytes, so a budget of zero or less leaves the store empty.
    const i32 slots = pv_store_bytes / 1024;
    // An unwritten store of the size asked for is as empty as a new one.
    if (pv_store_slots > 0 && !pv_store_dirty && slots == pv_store_slots) {
        pv_store_used = 0;
        return;
    }
    free_pv_store();
    if (slots <= 0) return;
    const std::size_t n = static_cast<std::size_t>(slots);
    pv_store_keys = static_cast<u64*>(std::calloc(n, sizeof(u64)));
    pv_store_lists = static_cast<MoveEntry(*)[PV_LIST_SIZE]>(std::calloc(n, sizeof(*pv_store_lists)));
    pv_store_marks = static_cast<u8*>(std::calloc(n, 1));
    pv_store_counts = static_cast<u8*>(std::calloc(n, 1));
    // If any allocation fails, all four arrays are freed, leaving an empty store.
    if (!pv_store_keys || !pv_store_lists || !pv_store_marks || !pv_store_counts) {
        free_pv_store();
        return;
    }
    pv_store_slots = slots;
}

void clear_pv_store() {
    // The used count resets on every call, but the arrays are zeroed only when something was
    // written.
    pv_store_used = 0;
    if (pv_store_slots <= 0 || !pv_store_dirty) return;
    pv_store_dirty = 0;
    const std::size_t n = static_cast<std::size_t>(pv_store_slots);
    std::memset(pv_store_keys, 0, n * sizeof(u64));
    std::memset(pv_store_lists, 0, n * sizeof(*pv_store_lists));
    std::memset(pv_store_marks, 0, n);
    std::memset(pv_store_counts, 0, n);
}

int find_move_index(const MoveEntry* list, int count, Move move) {
    for (int i = 0; i < count; i++)
        if (list[i].move == move) return i;
    // A move that is absent yields 0, so callers then mark the first entry.
    return 0;
}
