// Start-up, sizing and clearing of the search's three shared tables: the
// transposition table, the pawn hash and the PV store.
#pragma once

void init_hash_tables();
// Callback of "Hash": the table resized, the pawn hash and PV store emptied.
void set_hash_size();
// Callback of "Clear Hash"; also run by "ucinewgame", "bench" and "analyze".
void clear_hash();
