// The reader of standard input: one command line per call, never blocking
// while a search runs. Its queue of pending input is in input_queue.
#pragma once

#include "frontend/input_queue.h"

// Reads and dispatches at most one line, then flushes the output unforced.
void process_input();
