// Tests on a single move without generating a list: does it fit the position,
// does it give check, is it tactical.
#pragma once

#include "board/attacks.h"
#include "board/position.h"

// 1 when the move could have come from the pseudo-legal generator of this
// position (the king's safety is left to the caller), else 0. Also safe for
// arbitrary 16-bit values: 0, NULL_MOVE, promotion fields 5..7 and values
// with bit 15 set give 0.
int is_pseudo_legal(const Position& pos, Move m);

// 1 when the move attacks the enemy king; the move must fit the position and
// not promote. Inlined: the zero-window nodes ask it for every quiet move.
inline int gives_check(const Position& pos, Move m) {
    const int us = pos.side;
    const int from = move_from(m), to = move_to(m);
    const int type = cell_type(pos.board[from]);
    const int ek = pos.king_square[us ^ 1];

    // The short steps first: they need no line lookup.
    if (type == KNIGHT && (knight_attacks[to] & square_bit[ek])) return 1;
    if (type == PAWN && (pawn_attack_sets[us][to] & square_bit[ek])) return 1;

    // Along the lines from the enemy king: the pieces that give check when the
    // king sees them after the move. The moved piece checks from its target,
    // a castling rook from its landing square, and the sliders already there
    // by discovery (the bitboards as they stand before the move).
    u64 on_lines = pos.pieces[us][ROOK] | pos.pieces[us][QUEEN];
    u64 on_diagonals = pos.pieces[us][BISHOP] | pos.pieces[us][QUEEN];
    if (type == QUEEN || type == ROOK) on_lines |= square_bit[to];
    if (type == QUEEN || type == BISHOP) on_diagonals |= square_bit[to];
    if (type == KING) {
        const int rook_to = m == MOVE_E1G1 ? 2 : m == MOVE_E1C1 ? 4 : m == MOVE_E8G8 ? 58 : m == MOVE_E8C8 ? 60 : -1;
        if (rook_to >= 0 && from == (us == WHITE ? 3 : 59)) on_lines |= square_bit[rook_to];
    }
    // Nothing on the king's empty-board rays: no lookup can find it.
    on_lines &= rook_magics[ek].rays;
    on_diagonals &= bishop_magics[ek].rays;
    if (!(on_lines | on_diagonals)) return 0;

    u64 occ = (all_occupied(pos) | square_bit[to]) & ~square_bit[from];
    if (type == PAWN && to == pos.ep_square) occ &= ~square_bit[(from & 0x38) | (to & 7)];
    if (on_lines && (get_rook_attacks(ek, occ) & on_lines)) return 1;
    if (on_diagonals && (get_bishop_attacks(ek, occ) & on_diagonals)) return 1;
    return 0;
}

// 1 for a capture, an en-passant capture, a promotion or a checking move.
int is_tactical(const Position& pos, Move m);
