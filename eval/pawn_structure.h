// Pawn structure: doubled, weak and duo pawns and centre patterns, cached in
// the pawn hash by pawn key.
#pragma once

#include "board/position.h"

// Fills e.pawn_mg and e.pawn_eg (White's view).
void eval_pawn_structure(Position& pos);
int has_pawn_on(const Position& pos, int colour, int square);
