#include "eval/pieces.h"

// The piece terms are not scored yet: they add nothing.
void eval_knight(Position&, int, int) {}
void eval_bishop(Position&, int, int) {}
void eval_rook(Position&, int, int) {}
void eval_queen(Position&, int, int) {}
void eval_trapped_bishops(Position&, int) {}
i32 eval_piece_attacks(const Position&, int) { return 0; }

int has_bishop_on(const Position& pos, int colour, int square) { return (pos.pieces[colour][BISHOP] >> square) & 1; }

int has_piece_on(const Position& pos, int colour, int type, int square) {
    const int cell = pos.board[square];
    return cell_type(cell) == type && cell_colour(cell) == colour;
}
