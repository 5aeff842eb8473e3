#include "search/hash.h"

#include "board/zobrist.h"
#include "search/pawn_hash.h"

// The transposition table and the PV store join these when the search lands.
void init_hash_tables() {
    free_pawn_hash();
    pawn_hash_used = 0;
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    init_key_bytes();
    alloc_pawn_hash();
}

void set_hash_size() { alloc_pawn_hash(); }

void clear_hash() { clear_pawn_hash(); }
