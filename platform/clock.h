// Millisecond clocks.
#pragma once

#include "board/types.h"

// Monotonic wall-clock time.
u64 wall_clock_ms();
// CPU time of the process (user plus system).
u64 process_clock_ms();
// The engine's clock for every time stamp: wall time, or the process's CPU
// time while option "Process Time" is on.
u64 gettime();
