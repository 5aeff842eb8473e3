// Playing and taking back moves and null moves with every incremental field.
#pragma once

#include "board/position.h"

void make_move(Position& pos, Move m, int& captured);
void unmake_move(Position& pos, Move m, int captured, const UndoBlock& saved);
void make_null_move(Position& pos);
void unmake_null_move(Position& pos, int saved_ep_square);
