// The pool of search threads: thread 0 is the program's main thread, helpers
// 1..thread_count - 1 run on threads of their own and search beside it.
#pragma once

#include "core/types.h"

// Grows or shrinks the pool to option "Threads" (at most the 16 slots).
// Called by start_search while the helpers are parked.
void resize_thread_pool();

// Thread 0 lets the helpers join the search it has set up, and takes them
// back: park_helpers returns once every helper waits in its join state, so
// that thread 0 may change what they share.
void release_helpers();
void park_helpers();
// Whether the helpers may be searching now.
bool helpers_released();

// A helper in its join state: false when it must not join (no search, or
// parked by thread 0); it then waits 1 ms.
bool helper_may_join(int thread);
