// FEN reader (sets root_position, repairing or falling back with messages)
// and coordinate move text.
#pragma once

#include "core/types.h"

struct Position;

extern const char START_FEN[];

// Both are true when the text's own position was set up, repaired or not;
// false when it was replaced by the start position.
bool parse_fen(const char* text);
// The same reading into another position (a scratch board), root_position untouched.
bool parse_fen_into(Position& pos, const char* text);

// Writes the move's text and a NUL into buf (6 bytes); returns the NUL's position.
char* format_move(Move m, char* buf);
