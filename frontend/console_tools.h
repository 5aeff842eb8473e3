// The perft counter behind the console command "perft", shared with the benchmark.
#pragma once

#include "board/position.h"

// Top depth of the perft iteration under way, and 1 when the command asked
// for a per-move breakdown.
extern i32 perft_depth;
extern i32 perft_divide;

// The tools' scratch board: perft works on this copy of the game position.
extern Position tool_position;

// Leaf count of the legal move tree of tool_position to the given depth; the
// last ply is counted in bulk when perft_depth is above 1.
u64 count_perft(int depth);
