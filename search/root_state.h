// State of the root driver that other subsystems read.
#pragma once

#include "board/types.h"

// Depth of the iteration being searched, in 1/256 ply.
extern i32 iteration_depth;
