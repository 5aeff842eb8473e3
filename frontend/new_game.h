// "ucinewgame" and the clean tables that it and "bench" start from.
#pragma once

// Empties the transposition table, the pawn hash and the PV store with their
// fill counters, clears thread 0's killers and resets the history.
void clear_game_tables();
