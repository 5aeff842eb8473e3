// King safety: king zones, shelter and the danger curve.
#pragma once

#include "core/types.h"

struct Position;

// The squares around a king of the colour on the square, with two more ranks
// ahead; the corner zones are those of the neighbouring knight squares.
extern u64 king_zone[2][64];
// Attack units by the number of pieces attacking a zone, and by open-file rooks.
extern const i32 attacker_weight[24];
extern const i32 file_attack_weight[24];

void init_king_zones();
// King-danger balance, White's view; adds the shelter balance to e.mg and
// completes e.pressure.
i32 eval_king_safety(Position& pos);
// Shelter of the colour's king from its own view; may add to e.blockages.
i32 eval_king_shelter(Position& pos, int colour);
