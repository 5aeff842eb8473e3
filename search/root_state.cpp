/*
 * Defines the root driver's shared state; every value starts at zero except engine_side, which
 * starts at NO_ENGINE_SIDE.
 */
#include "search/root_state.h"

i32 extension_budget = 0;
i32 engine_side = NO_ENGINE_SIDE;
Move best_move = 0;
Move ponder_move = 0;
i32 best_score = 0;
i32 best_depth = 0;
u64 best_time = 0;
Move quick_move = 0;
u64 node_count = 0;
u64 qnode_count = 0;
i32 fail_low_flag = 0;
i32 research_flag = 0;
