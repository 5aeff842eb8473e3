// Reader of moves in standard algebraic notation, as test files give them.
#pragma once

#include "core/types.h"

// Reads SAN moves from text up to its end or the first ";" for the side to
// move of root_position and writes them to moves (room for MAX_MOVES).
// Returns the number written, or -1 as soon as a token is not a move.
// Moves are not tested for legality beyond the pin test of piece moves.
int parse_san_moves(const char* text, Move* moves);
