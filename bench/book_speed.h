// Book speed: loading a large generated book file and the lookups of a book
// choice, in a position the book knows and in one it does not, as every "go"
// makes them (once for the move, once for the ponder move).
#pragma once

#include "core/types.h"

void bench_book_speed(i64 records);
