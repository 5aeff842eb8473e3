// Millisecond clocks.
#pragma once

#include "core/types.h"

// Monotonic wall-clock time.
u64 wall_clock_ms();
// CPU time of the process (user plus system).
u64 process_clock_ms();
// CPU time of the process less what its table-warming threads used: the
// engine's own work, which a search's clock counts under "Process Time".
// Main thread only.
u64 engine_clock_ms();
// The engine's clock for every time stamp: wall time, or engine_clock_ms
// while option "Process Time" is on. While a search holds the choice,
// the option is not read again, so one search never mixes the two clocks.
u64 gettime();
// Fixes the clock gettime reads to the one "Process Time" selects now.
void hold_clock_choice();
// gettime follows the option again.
void release_clock_choice();
