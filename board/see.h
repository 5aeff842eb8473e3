// Static exchange evaluation through a precomputed table: the attackers of
// each side on a square are summed into a small descriptor, and the table
// holds the swap-off result for every mover type and descriptor pair.
#pragma once

#include "board/position.h"

// Descriptor weights: king 1, queen 2, rook 4, bishop 16, knight 16, pawn 64.
// Descriptors are capped at 255 (only boards with promoted extra pieces reach it).
constexpr int SEE_DESCRIPTOR_MAX = 255;

// [mover type][side to move's descriptor][other side's descriptor]; each entry
// is between -20000 and 0 (the balance without the piece first captured).
extern i16 see_table[6][256][256];

// Builds see_table from see_value; run once at start-up.
void init_see_table();

// Fills d[WHITE] and d[BLACK] with the attacker descriptors of square sq.
void collect_attackers(const Position& pos, int d[2], int sq);

// Exchange value of a move of the side to move, in centipawns from its view.
int compute_see(const Position& pos, Move m);
