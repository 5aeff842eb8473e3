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

// Counts stamped among the entries first, first - 2, ... down to the oldest
// that can still repeat. Every entry appended flips the side to move, so every
// second entry is a position of the same side. A capture or pawn move sets
// fifty to 0 and no position before it can recur; null moves do not count in
// fifty, so they widen the range by one entry each.
static int count_every_second(const Position& pos, u64 stamped, int first) {
    const int oldest = pos.key_history_count - 1 - pos.fifty - pos.history_nulls;
    // Entries past the array were counted but not stored.
    if (first >= KEY_HISTORY_SIZE) first -= (first - KEY_HISTORY_SIZE) / 2 * 2 + 2;
    int count = 0;
    for (int i = first; i >= 0 && i >= oldest; i -= 2) count += pos.key_history[i] == stamped;
    return count;
}

int count_in_history(const Position& pos, u64 stamped) {
    // The position after a move would take entry key_history_count.
    return count_every_second(pos, stamped, pos.key_history_count - 2);
}

int count_repetitions(const Position& pos, u64 key) {
    // Entry key_history_count - 1 is pos itself and never compared.
    return count_every_second(pos, key ^ static_cast<u64>(pos.side), pos.key_history_count - 3);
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
