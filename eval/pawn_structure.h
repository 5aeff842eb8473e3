// Pawn structure: doubled, weak and duo pawns, candidates and centre patterns,
// cached in the pawn hash by pawn key.
#pragma once

#include "board/position.h"
#include "eval/pawn_hash.h"

// By the number of a colour's weak pawns; larger counts take the last entry.
extern const i32 weak_count_penalty[14];

// Computes the terms of a structure the pawn hash does not hold, and stores them.
void score_pawn_structure(Position& pos);

// Fills e.pawn_mg and e.pawn_eg (White's view); needs e.pawn_span filled.
// The probe is inline: most calls hit, and a hit costs less than a call.
inline void eval_pawn_structure(Position& pos) {
    i32 mg = 0, eg = 0;
    if (probe_pawn_hash(pos.pawn_key, mg, eg)) {
        pos.e.pawn_mg = mg;
        pos.e.pawn_eg = eg;
        return;
    }
    score_pawn_structure(pos);
}
int has_pawn_on(const Position& pos, int colour, int square);
