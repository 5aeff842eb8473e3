// The debug log "debug.txt": every command read and line printed, time-stamped.
#pragma once

#include "core/types.h"

// gettime when the log was last switched on; time stamps count from it.
extern u64 debug_start_time;
// 1 until the log is switched on for the first time.
extern i32 debug_idle;

// On-change callback of option "Debug": writes the start or stop banner.
void switch_debug_log();
// Appends one record "<ms>: text".
void write_debug_record(const char* text);
// Appends one record per line of text (lines end in line feeds).
void write_debug_lines(const char* text);
