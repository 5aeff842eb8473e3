/*
 * Tests single moves against a position without building a list. is_pseudo_legal first rejects
 * codes whose squares, promotion field or moving piece do not fit. It then checks the piece's
 * reach on the current occupancy, with castling going through CASTLE_RULES and castle_fits.
 * is_tactical settles captures, en passant and promotions before asking the inlined gives_check.
 */
#include "board/move_check.h"

#include "board/attacks.h"

namespace {

inline u64 bit(int sq) { return u64(1) << sq; }

// One castling move per side and wing. The path starts on the king's own square, so castling out
// of check fails.
struct CastleRule {
    Move move;
    int right;
    int rook;      // corner square
    u64 between;   // squares that must be empty
    int path[3];   // king's square, the square it passes, its target
};

// e1 = 3, f1 = 2, g1 = 1, h1 = 0, d1 = 4, c1 = 5, b1 = 6, a1 = 7 (+56 for rank 8)
constexpr CastleRule CASTLE_RULES[2][2] = {
    {{MOVE_E1G1, WHITE_OO, 0, (1ULL << 2) | (1ULL << 1), {3, 2, 1}},
     {MOVE_E1C1, WHITE_OOO, 7, (1ULL << 4) | (1ULL << 5) | (1ULL << 6), {3, 4, 5}}},
    {{MOVE_E8G8, BLACK_OO, 56, (1ULL << 58) | (1ULL << 57), {59, 58, 57}},
     {MOVE_E8C8, BLACK_OOO, 63, (1ULL << 60) | (1ULL << 61) | (1ULL << 62), {59, 60, 61}}},
};

// Returns 1 only with the right held, the rook on its corner, the between squares empty and no
// path square attacked. Queenside, b1 (6) must be empty but may be attacked, being in between but
// not in path.
int castle_fits(const Position& pos, const CastleRule& r) {
    int us = pos.side;
    if (!(pos.castling & r.right)) return 0;
    if (!(pos.pieces[us][ROOK] & bit(r.rook))) return 0;
    if (all_occupied(pos) & r.between) return 0;
    for (int sq : r.path)
        if (is_attacked(pos, us ^ 1, sq)) return 0;
    return 1;
}

}  // namespace

int is_pseudo_legal(const Position& pos, Move m) {
    if (m == 0 || (m & 0x8000)) return 0;  // bit 15 is never part of a move
    const int us = pos.side;
    const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
    // From must hold one of ours and to must not; an empty or enemy target passes.
    if (!(pos.occupied[us] & bit(from))) return 0;
    if (pos.occupied[us] & bit(to)) return 0;
    const int type = cell_type(pos.board[from]);
    const bool last_rank = rank_of(to) == 0 || rank_of(to) == 7;
    // A promotion field is needed exactly when a pawn lands on rank 0 or 7.
    if ((promotion != 0) != (type == PAWN && last_rank)) return 0;
    if (promotion > KNIGHT) return 0;  // fields 5..7 name no piece

    const u64 occ = all_occupied(pos);
    switch (type) {
    case KING:
        // Castling is matched by its move code; any other king move must be a one-square step.
        for (const CastleRule& r : CASTLE_RULES[us])
            if (m == r.move && from == r.path[0]) return castle_fits(pos, r);
        return (king_attacks[from] & bit(to)) != 0;
    case QUEEN:
        return (get_queen_attacks(from, occ) & bit(to)) != 0;
    case ROOK:
        return (get_rook_attacks(from, occ) & bit(to)) != 0;
    case BISHOP:
        return (get_bishop_attacks(from, occ) & bit(to)) != 0;
    case KNIGHT:
        return (knight_attacks[from] & bit(to)) != 0;
    case PAWN: {
        const int step = us == WHITE ? 8 : -8;
        const int start_rank = us == WHITE ? 1 : 6;
        // A push needs an empty target; a double step also needs the start rank and an empty
        // square between. Diagonals need an enemy piece or the en-passant square.
        if (to == from + step) return !(occ & bit(to));
        if (to == from + 2 * step)
            return rank_of(from) == start_rank && !(occ & (bit(from + step) | bit(to)));
        u64 captures = calc_pawn_attacks(us, bit(from)) & (pos.occupied[us ^ 1] | square_bit[pos.ep_square]);
        return (captures & bit(to)) != 0;
    }
    default:
        return 0;
    }
}

int is_tactical(const Position& pos, Move m) {
    // Promotions return 1 here, before gives_check, which must not be asked about them.
    if (is_capture(pos, m)) return 1;
    if (is_ep_capture(pos, m)) return 1;
    if (move_promotion(m) != 0) return 1;
    return gives_check(pos, m);
}
