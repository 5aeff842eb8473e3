// The PV store: whole ordered move lists of important positions, kept as for
// white to move, found by position key with a linear scan.
#pragma once

#include "core/types.h"

constexpr i32 PV_STORE_DEFAULT_BYTES = 1 << 20;
constexpr i32 PV_LIST_SIZE = MAX_MOVES;

extern u64* pv_store_keys;
extern MoveEntry (*pv_store_lists)[PV_LIST_SIZE];
extern u8* pv_store_marks;
extern u8* pv_store_counts;
extern i32 pv_store_slots;
extern i32 pv_store_used;
extern i32 pv_store_bytes;
// 1 once a list has been stored since the allocation or last clear.
extern u8 pv_store_dirty;

// Stores 256 entries under thread's position key; a slot at or past the
// capacity stores nothing. The caller writes pv_store_counts[slot] after a
// store that returned true, never otherwise.
bool store_pv_list(int thread, int slot, const MoveEntry* list);
// The slot holding thread's position, with its 256 entries copied into list,
// or -1 with list untouched.
int lookup_pv_list(int thread, MoveEntry* list);
// Ages every mark and moves the live slots to the front.
void age_pv_store();
// A fresh empty store of pv_store_bytes; no slots when allocation fails.
void alloc_pv_store();
void free_pv_store();
// Every slot emptied, used count 0.
void clear_pv_store();

// Index of the first entry holding move among count entries, 0 when none does.
int find_move_index(const MoveEntry* list, int count, Move move);
