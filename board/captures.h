// Moves of the quiescence search: captures, queen promotions, pushes to the
// seventh rank and pushes that shut an enemy bishop in on the edge.
#pragma once

#include "board/position.h"

// Fills list (room for MAX_MOVES entries) and returns the number of entries.
// targets limits the knight, bishop, rook and queen moves and must hold no
// piece of the side to move (the search passes the other side's pieces).
// The side to move must not be in check.
int gen_captures(Position& pos, MoveEntry* list, u64 targets);
