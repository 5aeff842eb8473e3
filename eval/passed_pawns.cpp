#include "eval/passed_pawns.h"

#include "board/attacks.h"
#include "eval/fill.h"
#include "eval/tables.h"
#include "eval/weights.h"

void find_passed_pawns(const Position& pos, u64 out[2]) {
    const u64 white_pawns = pos.pieces[WHITE][PAWN], black_pawns = pos.pieces[BLACK][PAWN];
    // Squares strictly below a black pawn or a square it attacks stop a white pawn.
    const u64 white_stops = black_pawns | calc_pawn_attacks(BLACK, black_pawns);
    const u64 black_stops = white_pawns | calc_pawn_attacks(WHITE, white_pawns);
    out[WHITE] = white_pawns & ~(fill_south(white_stops) >> 8);
    out[BLACK] = black_pawns & ~(fill_north(black_stops) << 8);
}

i32 score_passer(const Position& pos, int square, int colour) {
    i32 v = passer_pst[colour][square];
    const int front = colour == WHITE ? square + 8 : square - 8;
    // A pawn on its last rank (a FEN can put one there) has no front square.
    const u64 front_bit = front >= 0 && front < 64 ? u64(1) << front : 0;
    if (pos.occupied[colour ^ 1] & front_bit) v = v * 3 / 4;
    if (pos.e.attacks[colour][PAWN] & ((u64(1) << square) | front_bit)) v = v * 5 / 4;
    return v;
}

i32 sum_passers(const Position& pos) {
    i32 p = 0;
    for (u64 b = pos.e.passed[WHITE]; b;) p += score_passer(pos, pop_lsb(b), WHITE);
    for (u64 b = pos.e.passed[BLACK]; b;) p -= score_passer(pos, pop_lsb(b), BLACK);
    return p;
}

i32 eval_passed_pawns(const Position& pos) { return sum_passers(pos) * passer_weight / 64; }
