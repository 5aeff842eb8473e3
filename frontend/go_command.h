// The "go" command: its parser, "searchmoves", and the number reader that the
// console tools share with it.
#pragma once

#include "core/types.h"

// Fills go_flags, the clocks and the limits from a "go" line and sets
// search_state to thinking or pondering.
void parse_go(const char* line);
// Restricts the coming search to the legal moves named in text.
void parse_searchmoves(const char* text);
// Skips blanks, then reads a signed decimal number, held at the 64-bit limits;
// false (value untouched) when no digit follows.
bool read_number(const char* text, i64& value);
// value held within lo .. hi.
i32 clamp_number(i64 value, i64 lo, i64 hi);
