// The two states of a helper thread's frame 0: joining thread 0's search by
// walking its stack, and searching the moves of a node thread 0 has not come
// to yet, from the end of its list. Private to search/.
#pragma once

#include <climits>

#include "search/node_steps.h"

// Back to the top of the loop with the state as it is (idle, or a walk given up).
constexpr i32 STEP_HELPER_WAIT = INT_MIN + 2;
// The pool ends the thread.
constexpr i32 STEP_HELPER_QUIT = INT_MIN + 3;

// Where the helper is in thread 0's stack: the frame it walks to next, and
// at a split point the entry of that frame's list it took last.
struct HelperWalk {
    int frame;
    int entry;
};

// FRAME_HELPER_JOIN: waits while no search runs, else joins at the root and
// walks to the first split point, whose first move it pushes.
i32 helper_join(SearchContext& ctx, HelperWalk& walk);
// FRAME_HELPER_SPLIT_DONE: takes the split move back and pushes the next one,
// or walks on when the split is done.
i32 helper_split_done(SearchContext& ctx, HelperWalk& walk);
