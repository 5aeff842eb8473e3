// Pending standard input: the lines read and not yet run, the lines put
// back to wait for a running search, and the end of the input.
#pragma once

#include <string>

#include "core/types.h"

// 1 when standard input is a pipe or a file, 0 for a console.
extern i32 input_is_pipe;
// The descriptor commands are read from.
extern int stdin_handle;

// Longest command line; longer lines are dropped with a message.
constexpr int MAX_LINE_LENGTH = 65534;

// Forgets every pending character and any end of input seen.
void reset_input();
// Nonzero when a line may be read now without waiting for a search to end.
int poll_input();
// Nonzero when process_input, called during a search, may have a line to run.
int line_waiting();
// 1 when standard input has ended and no complete line is pending.
int input_finished();
// Inserts line and a line feed ahead of all pending input, to be read again
// once the running search has returned.
void put_back_line(const char* line);
// A command that runs several searches in a row holds the lines put back
// during it: each waits aside, nothing behind it is read, and every later
// search runs undisturbed until the command releases them, in their order,
// ahead of all pending input.
void hold_put_back_lines();
void release_put_back_lines();
// Takes the next line to run: 1 with a line, 0 when there is none now, -1
// when the input has ended and nothing is left to run.
int next_input_line(std::string& line);
