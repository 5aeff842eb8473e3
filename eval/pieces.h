// Piece terms of the full evaluation: outposts, mobility, king-zone attacks,
// files, patterns, blocked and trapped pieces, attacks on enemy pieces.
#pragma once

#include "board/position.h"

void eval_knight(Position& pos, int square, int colour);
void eval_bishop(Position& pos, int square, int colour);
void eval_rook(Position& pos, int square, int colour);
void eval_queen(Position& pos, int square, int colour);
// The same four for a colour known where they are called, as the full
// evaluation's loops call them (built for WHITE and BLACK only).
template <int colour>
void knight_terms(Position& pos, int square);
template <int colour>
void bishop_terms(Position& pos, int square);
template <int colour>
void rook_terms(Position& pos, int square);
template <int colour>
void queen_terms(Position& pos, int square);
void eval_trapped_bishops(Position& pos, int colour);
i32 eval_piece_attacks(const Position& pos, int colour);
// The same for a colour known where it is called (WHITE and BLACK only).
template <int colour>
i32 piece_attacks(const Position& pos);
int has_bishop_on(const Position& pos, int colour, int square);
int has_piece_on(const Position& pos, int colour, int type, int square);
