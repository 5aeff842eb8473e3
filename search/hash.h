// Transposition table, pawn hash and their sizing.
#pragma once

void init_hash_tables();
void set_hash_size();
void clear_hash();
