// The option table's definition: names, groups, defaults, limits and
// callbacks, "setoption" and the "option" lines. The values themselves, which
// every subsystem reads by number, are in core/option_values.h.
#pragma once

#include "core/option_values.h"

// The largest number of search threads the table admits: 1, unless a test
// raised thread_limit_for_tests.
i32 get_max_threads();
extern i32 thread_limit_for_tests;
// For tests of the thread pool: sets the limit and the "Threads" maximum.
void raise_thread_limit_for_tests(i32 limit);
// Every record of the group takes its default and runs its callback.
void apply_option_defaults(int group);
// The same values without the callbacks, which would read files (the book,
// ini files, the tablebase folders).
void set_option_defaults(int group);
// A "setoption" or "debug" line (from standard input or an ini file).
void parse_setoption(const char* line);
// Changes record index to the value text, running its callback on a change.
void set_option_value(int index, const char* text);
// The "option" lines of the listed group, with their defaults.
void print_options();
// On-change callback of "Hashfull": its max field holds the selected index.
void select_hashfull();
