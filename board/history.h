// The shared history table: ordering values of quiet moves by from and to
// square, written by the main thread's search and read by the generators.
// init_history_table (search/search_init.h) sets every entry to its start value.
#pragma once

#include "core/types.h"

constexpr int HISTORY_START_VALUE = 30;

// Index from * 64 + to.
extern i16 history_table[64 * 64];
