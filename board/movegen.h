// Pseudo-legal move generation for a side not in check, and the appender
// with the ordering-score rule that every generator shares.
#pragma once

#include "board/position.h"

// Fills list (room for MAX_MOVES entries) with the pseudo-legal moves of the
// side to move, in the fixed generation order, and returns their number.
// The side to move must not be in check.
int gen_moves(Position& pos, MoveEntry* list);

// Appends from | to << 6 | promotion << 12 to pos.move_list with its ordering
// score; type is the piece whose table values score it (PAWN for promotions).
// A full list (MAX_MOVES entries) takes no further entry.
void add_move(Position& pos, int type, int from, int to, int promotion, int bonus);
