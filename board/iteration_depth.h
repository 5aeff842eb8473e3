// The depth of the iteration the search is in: the root driver writes it, the
// generators read it to choose history ordering for quiet moves.
#pragma once

#include "core/types.h"

// Depth of the iteration being searched, in 1/256 ply.
extern i32 iteration_depth;
