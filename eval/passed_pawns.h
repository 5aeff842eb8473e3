// Passed pawns: which pawns are passed and what each is worth.
#pragma once

#include "board/position.h"

// A pawn is passed when no enemy pawn and no square an enemy pawn attacks
// lies ahead of it on its file.
void find_passed_pawns(const Position& pos, u64 out[2]);
// Unweighted value of the colour's passed pawn on the square; reads
// e.attacks[colour][PAWN].
i32 score_passer(const Position& pos, int square, int colour);
// Unweighted sum of the passed pawns in e.passed, White's view.
i32 sum_passers(const Position& pos);
// Weighted balance of the pawns in e.passed, White's view.
i32 eval_passed_pawns(const Position& pos);
