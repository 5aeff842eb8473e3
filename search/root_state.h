// State of the root driver that other subsystems read: the best-move record,
// the depth being searched and the node counters.
#pragma once

#include "board/iteration_depth.h"
#include "core/types.h"

// 2 x iteration_depth: the most extensions may add along one path.
extern i32 extension_budget;

// The colour the engine plays in this search, or NO_ENGINE_SIDE for analysis
// and the console tools.
constexpr i32 NO_ENGINE_SIDE = 2;
extern i32 engine_side;

extern Move best_move;
extern Move ponder_move;
extern i32 best_score;
extern i32 best_depth;
extern u64 best_time;
extern Move quick_move;

extern u64 node_count;
extern u64 qnode_count;
extern i32 fail_low_flag;
extern i32 research_flag;
