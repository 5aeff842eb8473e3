#include "board/position.h"

Position root_position;

int step_square(int square, int step) {
    // Split the step into rank and file parts and test them as on a 0x88 board,
    // so that no step wraps from one edge file to the other.
    int dr = (step + 2 * 8 + 4) / 8 - 2;  // steps in use have |df| <= 1
    int df = step - 8 * dr;
    int x88 = (square >> 3) * 16 + (square & 7) + dr * 16 + df;
    if (x88 & 0x88) return square;
    return square + step;
}

void clear_position(Position& pos) {
    std::memset(pos.pieces, 0, sizeof pos.pieces);
    std::memset(pos.occupied, 0, sizeof pos.occupied);
    std::memset(pos.piece_count, 0, sizeof pos.piece_count);
    for (int& cell : pos.board) cell = EMPTY_CELL;
    pos.ep_square = NO_SQUARE;
    pos.castling = 0;
    pos.key = 0;
    pos.pawn_key = 0;
    pos.key_history_count = 0;
    pos.history_nulls = 0;
    pos.side = WHITE;
    pos.fifty = 0;
    for (int c = 0; c < 2; c++) pos.material[c] = pos.pcsq_mg[c] = pos.pcsq_eg[c] = 0;
}
