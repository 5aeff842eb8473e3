// Piece terms of the full evaluation: outposts, mobility, king-zone attacks,
// files, patterns, blocked and trapped pieces, attacks on enemy pieces.
#pragma once

#include "board/position.h"

void eval_knight(Position& pos, int square, int colour);
void eval_bishop(Position& pos, int square, int colour);
void eval_rook(Position& pos, int square, int colour);
void eval_queen(Position& pos, int square, int colour);
void eval_trapped_bishops(Position& pos, int colour);
i32 eval_piece_attacks(const Position& pos, int colour);
int has_bishop_on(const Position& pos, int colour, int square);
int has_piece_on(const Position& pos, int colour, int type, int square);
