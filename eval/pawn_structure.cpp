#include "eval/pawn_structure.h"

// The structure terms are not scored yet: both sums stay 0.
void eval_pawn_structure(Position& pos) {
    pos.e.pawn_mg = 0;
    pos.e.pawn_eg = 0;
}

int has_pawn_on(const Position& pos, int colour, int square) { return (pos.pieces[colour][PAWN] >> square) & 1; }
