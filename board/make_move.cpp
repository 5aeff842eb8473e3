/*
 * Plays and takes back moves and null moves on a Position, keeping bitboards, board cells, keys,
 * en-passant square, castling rights, fifty counter and key history in step. make_move updates the
 * hash key by hand from the mover's side: its own pieces are keyed with 0 and the opponent's with
 * 1. finish_move byte-swaps the key as the side changes. unmake_move puts only the pieces back and
 * then hands the UndoBlock saved before the move to restore_undo. Each unmake must therefore get
 * the same move, captured piece and block as the make it reverses, in reverse order.
 */
#include "board/make_move.h"

#include "board/attacks.h"
#include "board/zobrist.h"
#include "board/piece_tables.h"

namespace {

// Squares whose touching removes each right, tested in right order.
constexpr u64 RIGHT_SQUARES[4] = {
    (u64(1) << 0) | (u64(1) << 3),    // WHITE_OO: h1, e1
    (u64(1) << 3) | (u64(1) << 7),    // WHITE_OOO: e1, a1
    (u64(1) << 56) | (u64(1) << 59),  // BLACK_OO: h8, e8
    (u64(1) << 59) | (u64(1) << 63),  // BLACK_OOO: e8, a8
};
// Union of the six king and corner squares, a quick test before the loop over the four rights.
constexpr u64 ALL_RIGHT_SQUARES = RIGHT_SQUARES[0] | RIGHT_SQUARES[1] | RIGHT_SQUARES[2] | RIGHT_SQUARES[3];

// The rook's squares of a castling move (the king's two-file step); false for
// every other move.
inline bool castle_rook(Move m, int& rook_from, int& rook_to) {
    // Matched on the whole move code, so only a king start with a two-file target counts; both
    // callers have already found a king on the move.
    switch (m) {
        case MOVE_E1G1: rook_from = 0, rook_to = 2; return true;    // h1-f1
        case MOVE_E8G8: rook_from = 56, rook_to = 58; return true;  // h8-f8
        case MOVE_E1C1: rook_from = 7, rook_to = 4; return true;    // a1-d1
        case MOVE_E8C8: rook_from = 63, rook_to = 60; return true;  // a8-d8
        default: return false;
    }
}

// Shared tail of every make. The key is swapped before push_key_history, so the stored key is from
// the new mover's side. fifty is raised after any reset, so a capture or pawn move leaves it at 1.
inline void finish_move(Position& pos) {
    pos.key = bswap64(pos.key);
    pos.side ^= 1;
    push_key_history(pos);
    pos.fifty++;
}

}  // namespace

void make_move(Position& pos, Move m, int& captured) {
    const int mover = pos.side, other = mover ^ 1;
    // Cleared before the null-move exit, so both paths drop the old en-passant square from the
    // key.
    if (pos.ep_square != NO_SQUARE) {
        pos.key ^= get_ep_key(1, pos.ep_square & 7);
        pos.ep_square = NO_SQUARE;
    }
    // A null move takes only the shared tail: no piece moves and captured is EMPTY.
    if (m == NULL_MOVE) {
        captured = EMPTY;
        pos.history_nulls++;  // taken back by unmake_null_move
        finish_move(pos);
        return;
    }
    const int from = move_from(m), to = move_to(m);
    const int type = piece_on(pos, from);
    const int victim = piece_on(pos, to);
    captured = victim;
    // The victim comes off before the mover lands on its square. to ^ (56 * other) mirrors the
    // rank for a Black piece, e.g. square 3 (e1) becomes 59.
    if (victim != EMPTY) {
        take_piece(pos, other, victim, to);
        pos.key ^= get_piece_key(victim, 1, to ^ (56 * other));
        if (victim == PAWN) pos.pawn_key ^= get_piece_key(PAWN, other, to ^ (56 * other));
        pos.fifty = 0;
    }
    if (type == PAWN) {
        pos.fifty = 0;
        const int diff = to - from;
        // For a double step, passed is the square between, e.g. 11 to 27 gives 19. It becomes the
        // en-passant square, and enters the key, only when an enemy pawn attacks it.
        if (diff == 16 || diff == -16) {
            const int passed = (from + to) / 2;
            if (calc_pawn_attacks(other, pos.pieces[other][PAWN]) & square_bit[passed]) {
                pos.ep_square = passed;
                pos.key ^= get_ep_key(0, from & 7);
            }
        } else if (((from ^ to) & 7) && victim == EMPTY) {
            remove_piece(pos, other, PAWN, (from & 0x38) | (to & 7));
        }
    } else if (type == KING) {
        int rook_from, rook_to;
        // The rook goes over as part of the same move; the king follows below.
        if (castle_rook(m, rook_from, rook_to)) move_piece(pos, ROOK, rook_from, rook_to);
    }
    const int promotion = move_promotion(m);
    // A promotion swaps the pieces by hand: the pawn leaves both keys, and the new piece enters
    // only the main key.
    if (promotion) {
        take_piece(pos, mover, PAWN, from);
        pos.key ^= get_piece_key(PAWN, 0, from ^ (56 * mover));
        pos.pawn_key ^= get_piece_key(PAWN, mover, from ^ (56 * mover));
        put_piece(pos, mover, promotion, to);
        pos.key ^= get_piece_key(promotion, 0, to ^ (56 * mover));
    } else {
        move_piece(pos, type, from, to);
    }
    const u64 touched = square_bit[from] | square_bit[to];
    // A move from or onto any square of a right clears it. For example, a rook taken on h1 (to =
    // 0) ends WHITE_OO, and a king leaving e1 ends both white rights. The key's colour argument is
    // 0 for the mover's rights and 1 for the opponent's.
    if (pos.castling && (touched & ALL_RIGHT_SQUARES)) {
        for (int i = 0; i < 4; i++) {
            if ((pos.castling & (1 << i)) && (touched & RIGHT_SQUARES[i])) {
                pos.castling &= ~(1 << i);
                pos.key ^= get_castle_key((i >> 1) != mover, i);
            }
        }
    }
    finish_move(pos);
}

namespace {

// Takes back an en-passant capture, a castling move or a promotion. Out of
// line, so that the common path of unmake_move needs fewer registers.
[[gnu::noinline]] void unmake_special(Position& pos, Move m, int captured, int cell, int ep_square) {
    // pos.side is the mover again here, as unmake_move flips it before the call.
    const int mover = pos.side, other = mover ^ 1;
    const int from = move_from(m), to = move_to(m);
    // The pawn landed on the saved en-passant square, so the victim returns on the mover's
    // starting rank at the target's file.
    if (to == ep_square && cell == 0x50) put_piece(pos, other, PAWN, (from & 0x38) | (to & 7));
    int rook_from, rook_to;
    // The rook goes back from its landing square; the king's shift follows below.
    if (cell == 0x00 && castle_rook(m, rook_from, rook_to)) shift_piece(pos, ROOK, rook_to, rook_from);
    const int promotion = move_promotion(m);
    if (promotion) {
        take_piece(pos, mover, promotion, to);
        put_piece(pos, mover, PAWN, from);
    } else {
        shift_piece(pos, cell >> 4, to, from);
    }
    if (captured != EMPTY) put_piece(pos, other, captured, to);
}

}  // namespace

void unmake_move(Position& pos, Move m, int captured, const UndoBlock& saved) {
    // Null moves are reversed with the saved en-passant square, then restore_undo.
    if (m == NULL_MOVE) {
        unmake_null_move(pos, saved.ep_square);
        restore_undo(pos, saved);
        return;
    }
    // Undoes push_key_history and flips the side first, so pos.side is the mover again and
    // pos.side ^ 1 owns any captured piece.
    pos.key_history_count--;
    pos.side ^= 1;
    const int from = move_from(m), to = move_to(m);
    // The type comes from the target cell as it stands after the move. In the tests below, 0x50 is
    // a pawn and 0x00 a king; cell >> 4 is the type for shift_piece.
    const int cell = pos.board[to] & 0x70;
    int rook_from, rook_to;
    const bool special = move_promotion(m) || (cell == 0x50 && to == saved.ep_square) ||
                         (cell == 0x00 && castle_rook(m, rook_from, rook_to));
    if (special) {
        unmake_special(pos, m, captured, cell, saved.ep_square);
    } else {
        shift_piece(pos, cell >> 4, to, from);
        if (captured != EMPTY) put_piece(pos, pos.side ^ 1, captured, to);
    }
    // Comes last on both paths, after the pieces are back.
    restore_undo(pos, saved);
}

// Unlike the NULL_MOVE path of make_move, this leaves fifty unchanged.
void make_null_move(Position& pos) {
    pos.side ^= 1;
    if (pos.ep_square != NO_SQUARE) {
        pos.key ^= get_ep_key(1, pos.ep_square & 7);
        pos.ep_square = NO_SQUARE;
    }
    pos.key = bswap64(pos.key);
    push_key_history(pos);
    pos.history_nulls++;
}

// Runs the steps of make_null_move in reverse order: the key is swapped back first, so the
// en-passant key is xored in from the side it was taken out.
void unmake_null_move(Position& pos, int saved_ep_square) {
    pos.key = bswap64(pos.key);
    if (saved_ep_square != NO_SQUARE) {
        pos.ep_square = saved_ep_square;
        pos.key ^= get_ep_key(1, saved_ep_square & 7);
    }
    pos.key_history_count--;
    pos.history_nulls--;
    pos.side ^= 1;
}
