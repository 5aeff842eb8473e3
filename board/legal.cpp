#include "board/legal.h"

#include "board/gen_common.h"

using namespace gen;

namespace {

inline int diag_index(int sq) { return rank_of(sq) - file_of(sq) + 7; }
inline int anti_index(int sq) { return rank_of(sq) + file_of(sq); }

// Replies to a check. Pieces pinned along any line through the king stay put,
// the others capture the checker or step between it and the king; the king
// moves last, never along a line on which it is attacked (except onto an
// enemy slider of that line standing next to it).
template <int Us, class Sink>
void evasions(const Position& pos, Sink& out) {
    constexpr int them = Us ^ 1;
    using P = Pawn<Us>;
    const int k = pos.king_square[Us];
    const u64 own = pos.occupied[Us];
    const u64 occ = own | pos.occupied[them];

    u64 step_attacks = Pawn<them>::attacks(pos.pieces[them][PAWN]) | king_attacks[pos.king_square[them]];
    for (u64 b = pos.pieces[them][KNIGHT]; b;) step_attacks |= knight_attacks[pop_lsb(b)];

    const u64 erq = pos.pieces[them][ROOK] | pos.pieces[them][QUEEN];
    const u64 ebq = pos.pieces[them][BISHOP] | pos.pieces[them][QUEEN];
    u64 att_file = 0, att_rank = 0, att_diag = 0, att_anti = 0;
    for (u64 b = ebq; b;) {
        int s = pop_lsb(b);
        u64 a = get_bishop_attacks(s, occ);
        att_diag |= a & diagonals[diag_index(s)];
        att_anti |= a & anti_diagonals[anti_index(s)];
    }
    for (u64 b = erq; b;) {
        int s = pop_lsb(b);
        u64 a = get_rook_attacks(s, occ);
        att_file |= a & file_mask[file_of(s)];
        att_rank |= a & rank_mask[rank_of(s)];
    }

    const u64 kr = get_rook_attacks(k, occ);
    const u64 kb = get_bishop_attacks(k, occ);
    const u64 k_file = kr & file_mask[file_of(k)];
    const u64 k_rank = kr & rank_mask[rank_of(k)];
    const u64 k_diag = kb & diagonals[diag_index(k)];
    const u64 k_anti = kb & anti_diagonals[anti_index(k)];

    const u64 checkers = (knight_attacks[k] & pos.pieces[them][KNIGHT]) |
                         (P::attacks(bit(k)) & pos.pieces[them][PAWN]) | ((k_file | k_rank) & erq) |
                         ((k_diag | k_anti) & ebq);

    if (checkers && !(checkers & (checkers - 1))) {
        const u64 blocked = (k_file & att_file) | (k_rank & att_rank) | (k_diag & att_diag) | (k_anti & att_anti);
        const u64 target = checkers | (blocked & ~occ);
        const u64 movable = own & ~blocked;

        piece_moves<Us>(pos, out, movable, target, occ);

        const u64 pawns = pos.pieces[Us][PAWN] & movable;
        u64 capture_targets = target & occ;
        // A checking pawn may be taken en passant unless it shields the king
        // from a slider: the capture would leave that line open.
        if (checkers & pos.pieces[them][PAWN] & ~blocked) capture_targets |= square_bit[pos.ep_square];
        out.pawns(P::diag(pawns) & capture_targets, P::DIAG, P::LAST_RANK, true);
        out.pawns(P::anti(pawns) & capture_targets, P::ANTI, P::LAST_RANK, true);
        const u64 single = P::push(pawns) & ~occ;
        out.pawns(single & target, P::PUSH, P::LAST_RANK, false);
        out.pawns(P::push(single & P::DOUBLE_RANK) & ~occ & target, 2 * P::PUSH, 0, false);
    }

    u64 king_targets = king_attacks[k] & ~own & ~(step_attacks | att_file | att_rank | att_diag | att_anti);
    const u64 kb_bit = bit(k);
    if (kb_bit & att_file) king_targets &= ~(k_file & ~erq);
    if (kb_bit & att_rank) king_targets &= ~(k_rank & ~erq);
    if (kb_bit & att_diag) king_targets &= ~(k_diag & ~ebq);
    if (kb_bit & att_anti) king_targets &= ~(k_anti & ~ebq);
    // A slider next to the king may be guarded through the king's own square
    // by another slider of the same line behind the king.
    const u64 without_king = occ & ~kb_bit;
    for (u64 t = king_targets & (erq | ebq); t;) {
        const int s = pop_lsb(t);
        if ((get_rook_attacks(s, without_king) & erq) | (get_bishop_attacks(s, without_king) & ebq))
            king_targets &= ~bit(s);
    }
    out.piece(KING, k, king_targets);
}

// Legal moves of a side not in check; returns false (having written nothing)
// when the side to move is in check.
template <int Us, class Sink>
bool quiet_board_moves(const Position& pos, Sink& out) {
    constexpr int them = Us ^ 1;
    using P = Pawn<Us>;
    const int k = pos.king_square[Us];
    const u64 own = pos.occupied[Us];
    const u64 enemy = pos.occupied[them];
    const u64 occ = own | enemy;
    const u64 erq = pos.pieces[them][ROOK] | pos.pieces[them][QUEEN];
    const u64 ebq = pos.pieces[them][BISHOP] | pos.pieces[them][QUEEN];

    const u64 ra = get_rook_attacks(k, occ);
    const u64 ba = get_bishop_attacks(k, occ);
    if ((ra & erq) | (ba & ebq) | (knight_attacks[k] & pos.pieces[them][KNIGHT]) |
        (P::attacks(bit(k)) & pos.pieces[them][PAWN]))
        return false;

    // Pins: the first piece in a direction from the king with an enemy slider
    // of the line's kind right behind it.
    const u64 line_file = file_mask[file_of(k)];
    const u64 line_rank = rank_mask[rank_of(k)];
    const u64 line_diag = diagonals[diag_index(k)];
    const u64 line_anti = anti_diagonals[anti_index(k)];
    u64 pin_file = 0, pin_rank = 0, pin_diag = 0, pin_anti = 0;
    u64 diagonal_blockers = 0;  // of either colour, for the en-passant victim
    for (u64 pinners = get_rook_attacks(k, occ & ~ra) & erq; pinners;) {
        int p = pop_lsb(pinners);
        u64 b = ra & get_rook_attacks(p, occ) & own;
        if (line_file & bit(p))
            pin_file |= b;
        else
            pin_rank |= b;
    }
    for (u64 pinners = get_bishop_attacks(k, occ & ~ba) & ebq; pinners;) {
        int p = pop_lsb(pinners);
        u64 b = ba & get_bishop_attacks(p, occ);
        diagonal_blockers |= b;
        if (line_diag & bit(p))
            pin_diag |= b & own;
        else
            pin_anti |= b & own;
    }
    const u64 pinned = pin_file | pin_rank | pin_diag | pin_anti;
    auto pin_line = [&](int s) {
        u64 sb = bit(s);
        if (pin_file & sb) return line_file;
        if (pin_rank & sb) return line_rank;
        if (pin_diag & sb) return line_diag;
        return line_anti;
    };

    const u64 their_pawn_attacks = Pawn<them>::attacks(pos.pieces[them][PAWN]);
    for (u64 t = king_attacks[k] & ~own & ~king_attacks[pos.king_square[them]]; t;) {
        int to = pop_lsb(t);
        if (!attacked(pos, them, to, occ, their_pawn_attacks)) out.one(KING, k, to);
    }

    for (u64 b = pos.pieces[Us][KNIGHT] & ~pinned; b;) {
        int s = pop_lsb(b);
        out.piece(KNIGHT, s, knight_attacks[s] & ~own);
    }
    for (u64 b = pos.pieces[Us][BISHOP]; b;) {
        int s = pop_lsb(b);
        u64 t = get_bishop_attacks(s, occ) & ~own;
        if (pinned & bit(s)) t &= pin_line(s);
        out.piece(BISHOP, s, t);
    }
    for (u64 b = pos.pieces[Us][ROOK]; b;) {
        int s = pop_lsb(b);
        u64 t = get_rook_attacks(s, occ) & ~own;
        if (pinned & bit(s)) t &= pin_line(s);
        out.piece(ROOK, s, t);
    }
    for (u64 b = pos.pieces[Us][QUEEN]; b;) {
        int s = pop_lsb(b);
        u64 t = get_queen_attacks(s, occ) & ~own;
        if (pinned & bit(s)) t &= pin_line(s);
        out.piece(QUEEN, s, t);
    }

    const u64 pawns = pos.pieces[Us][PAWN] & ~pin_rank;
    const u64 capture_targets = enemy | square_bit[pos.ep_square];
    u64 t_diag = P::diag(pawns & ~(pin_file | pin_anti)) & capture_targets;
    u64 t_anti = P::anti(pawns & ~(pin_file | pin_diag)) & capture_targets;
    if (pos.ep_square != NO_SQUARE) {
        const int ep = pos.ep_square;
        const u64 ep_bit = bit(ep);
        const int victim = ep - P::PUSH;
        // En passant takes two pawns off one rank and may uncover the king.
        auto ep_legal = [&](int from) {
            if (diagonal_blockers & bit(victim)) return false;
            u64 o = occ ^ bit(from) ^ bit(victim);
            return !(get_rook_attacks(k, o) & line_rank & erq);
        };
        if ((t_diag & ep_bit) && !ep_legal(ep - P::DIAG)) t_diag ^= ep_bit;
        if ((t_anti & ep_bit) && !ep_legal(ep - P::ANTI)) t_anti ^= ep_bit;
    }
    out.pawns(t_diag, P::DIAG, P::LAST_RANK, true);
    out.pawns(t_anti, P::ANTI, P::LAST_RANK, true);
    const u64 pushers = pawns & ~(pin_diag | pin_anti);
    const u64 single = P::push(pushers) & ~occ;
    const u64 dbl = P::push(single & P::DOUBLE_RANK) & ~occ;
    out.pushes(single | dbl, P::PUSH, P::LAST_RANK);

    castles<Us>(pos, out, occ, their_pawn_attacks);
    return true;
}

// The list of gen_legal_moves, or with InCheck that of gen_evasions.
template <int Us, bool InCheck>
int legal_list(Position& pos, MoveEntry* list) {
    ListSink out(pos, list);
    if (InCheck || !quiet_board_moves<Us>(pos, out)) evasions<Us>(pos, out);
    return store_list(pos, out);
}

template <int Us>
int legal_count(const Position& pos) {
    CountSink out;
    if (!quiet_board_moves<Us>(pos, out)) evasions<Us>(pos, out);
    return out.n < MAX_MOVES ? out.n : MAX_MOVES;
}

}  // namespace

int gen_legal_moves(int thread, Position& pos, MoveEntry* list) {
    (void)thread;
    if (!list) return 0;
    return pos.side == WHITE ? legal_list<WHITE, false>(pos, list) : legal_list<BLACK, false>(pos, list);
}

int gen_evasions(Position& pos, MoveEntry* list) {
    return pos.side == WHITE ? legal_list<WHITE, true>(pos, list) : legal_list<BLACK, true>(pos, list);
}

int count_legal_moves(const Position& pos) {
    return pos.side == WHITE ? legal_count<WHITE>(pos) : legal_count<BLACK>(pos);
}
