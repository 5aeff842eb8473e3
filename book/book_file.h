// The opening book file: loading it (or falling back to the internal book)
// into the book table.
#pragma once

#include <string>

#include "book/book_table.h"
#include "core/types.h"

constexpr int BOOK_RECORD_BYTES = 12;
// Larger files are refused as books that cannot be held in memory.
constexpr i64 BOOK_MAX_RECORDS = i64(1) << 27;

// The path of the last load attempt, so the same path is not loaded twice.
extern std::string loaded_book_path;

// The book's random numbers (0 .. RAND_MAX): the standard generator, which
// load_book seeds; tests put a fixed source here.
extern int (*book_random)();

// Seeds the generator; with "OwnBook" on and a new "OwnBookPath", loads that
// file or, when it cannot be opened or held in memory, says so and builds the
// internal book.
void load_book();
