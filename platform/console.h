// Standard input and output on Linux: console or pipe, waiting input, raw reads.
#pragma once

#include <cstddef>

// 1 when the descriptor is a terminal.
int is_console(int fd);

// Called before anything is printed: a broken output pipe must not kill the
// process, and output to a GUI (input not a console) goes out unbuffered.
void prepare_standard_streams();

// Nonzero when a read on fd would not block (data, end of input or an error),
// and also when the query itself fails.
int input_waiting(int fd);

// Sleeps until a read on fd would not block (or the query fails).
void wait_for_input(int fd);

// One read, repeated when interrupted by a signal. Returns the byte count,
// 0 at end of input, -1 on any other error.
long read_input(int fd, char* buf, std::size_t size);

// Drops what was typed ahead on a terminal.
void discard_typeahead(int fd);
