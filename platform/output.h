// Buffered analysis output and the protocol mode.
#pragma once

#include <string>

#include "core/types.h"

constexpr i32 PROTOCOL_CONSOLE = 0;
constexpr i32 PROTOCOL_UCI = 1;

// Console text until "uci" arrives, UCI text from then on.
extern i32 protocol_mode;

// Lines collected during a search; each ends in a line feed.
extern std::string output_buffer;
// Single-line buffers that keep only their latest line.
extern std::string currline_buffer;
extern std::string currmove_buffer;
extern std::string hashfull_buffer;
// gettime at the start of the last flush that printed.
extern u64 last_flush_time;

// Prints the buffers: always when forced, otherwise only during a search and
// at most once every "Buffer" milliseconds.
void flush_output(bool force);
// Appends complete lines to output_buffer, then flushes unforced.
void append_output(const char* text);
// Empties all four buffers without printing them.
void clear_output_buffers();
// A write to standard output that failed (the GUI went away) ends the program
// as a failed read does.
void exit_if_output_failed();
