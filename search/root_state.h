// State of the root driver that other subsystems read.
#pragma once

#include "board/types.h"

// Depth of the iteration being searched, in 1/256 ply.
extern i32 iteration_depth;

// The colour the engine plays in this search, or NO_ENGINE_SIDE for analysis
// and the console tools.
constexpr i32 NO_ENGINE_SIDE = 2;
extern i32 engine_side;
