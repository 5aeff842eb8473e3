/*
 * Starts, resizes and clears the transposition table, pawn hash and PV store together;
 * init_hash_tables frees all three, resets usage counts and default sizes, then allocates the pawn
 * hash and PV store.
 */
#include "search/hash.h"

#include "board/zobrist.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"
#include "search/transposition_table.h"

void init_hash_tables() {
    free_tt();
    hash_used = 0;
    free_pawn_hash();
    pawn_hash_used = 0;
    free_pv_store();
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    pv_store_bytes = PV_STORE_DEFAULT_BYTES;
    init_key_bytes();
    alloc_pawn_hash();
    alloc_pv_store();
}

void set_hash_size() {
    resize_tt();
    alloc_pawn_hash();
    alloc_pv_store();
}

void clear_hash() {
    clear_tt();
    clear_pawn_hash();
    clear_pv_store();
}
