// Personality weights (fixed point x/64) and the king-danger curve, rebuilt
// from the options at every search start by set_eval_weights.
#pragma once

#include "core/types.h"

extern u16 king_danger_weight[2];
extern u16 mobility_weight[2];
extern u16 passer_weight;
extern u16 pawn_weight;
extern i32 king_danger[256];

// Builds the weights for a search whose root has the given side to move.
void set_eval_weights_for_side(int root_side);
