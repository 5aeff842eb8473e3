// King safety: king zones, shelter and the danger curve.
#pragma once

#include "board/types.h"

struct Position;

void init_king_zones();
// King-danger balance, White's view; adds the shelter balance to e.mg.
i32 eval_king_safety(Position& pos);
// Shelter of the colour's king from its own view.
i32 eval_king_shelter(Position& pos, int colour);
