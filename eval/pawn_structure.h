// Pawn structure: doubled, weak and duo pawns, candidates and centre patterns,
// cached in the pawn hash by pawn key.
#pragma once

#include "board/position.h"

// By the number of a colour's weak pawns; larger counts take the last entry.
extern const i32 weak_count_penalty[14];

// Fills e.pawn_mg and e.pawn_eg (White's view); needs e.pawn_span filled.
void eval_pawn_structure(Position& pos);
int has_pawn_on(const Position& pos, int colour, int square);
