// Generators of legal moves only: every legal move, and the replies to a check.
#pragma once

#include "board/position.h"

// Fills list (room for MAX_MOVES entries) with the legal moves of the side to
// move and returns their number; in check it hands over to gen_evasions.
// Every caller owns its list: a null list is refused (returns 0, no entry).
// The thread index is kept for the search's callers.
int gen_legal_moves(int thread, Position& pos, MoveEntry* list);

// Fills list with the legal replies to a check and returns their number
// (0: checkmate). The side to move must be in check.
int gen_evasions(Position& pos, MoveEntry* list);

// The number gen_legal_moves would return, without writing a list
// (bulk counting at the last ply of perft).
int count_legal_moves(const Position& pos);
