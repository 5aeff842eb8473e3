// The game phase by the pieces left, and the blend of a middlegame and an
// endgame value by it; the evaluation and its table builders share them.
#pragma once

#include "board/position.h"

constexpr int PHASE_MAX = 24;

int game_phase(const Position& pos);
i32 blend_phase(const Position& pos, i32 mg, i32 eg);
