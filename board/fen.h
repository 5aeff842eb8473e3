// FEN reader (sets root_position, repairing or falling back with messages)
// and coordinate move text.
#pragma once

#include "board/types.h"

extern const char START_FEN[];

void parse_fen(const char* text);

// Writes the move's text and a NUL into buf (6 bytes); returns the NUL's position.
char* format_move(Move m, char* buf);
