// Material balance: the sum with its pawn-count, pair and imbalance terms,
// then the endgame recognizers that may replace or scale the score and lower
// the evaluation mode.
#pragma once

#include "board/position.h"

// By the number of pawns of the colour concerned (0 to 8).
extern const i32 pawn_count_value[9];
extern const i32 knight_pawn_adjust[9];
extern const i32 rook_pawn_adjust[9];
// [major index][minor index], 4 = balance.
extern const i32 imbalance[9][9];

// A FEN board may hold more than eight pawns of a colour; such counts take the
// eight-pawn entries.
inline int pawn_count_index(int pawns) { return pawns < 8 ? pawns : 8; }
inline i32 pawn_count_term(int pawns) { return pawn_count_value[pawn_count_index(pawns)]; }

// White's view; sets e.mode and e.null_ok. Reads e.attacks[c][PAWN].
i32 eval_material(Position& pos);

int has_no_pieces(const Position& pos, int colour);
int has_lone_minor(const Position& pos, int colour);
int has_lone_rook(const Position& pos, int colour);
int has_two_rooks_only(const Position& pos, int colour);
int has_queen_only(const Position& pos, int colour);
int has_rook_and_minor(const Position& pos, int colour);
int is_rook_vs_rook_minor(const Position& pos);
int is_two_minors_vs_one(const Position& pos);
