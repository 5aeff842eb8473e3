/*
 * Generates pseudo-legal moves with ordering scores. generate fills a ListSink with the king's
 * steps, piece moves, pawn captures and pushes, and castling for the side to move, then store_list
 * returns the count. Pins are not applied, and the king only avoids squares next to the enemy
 * king. add_move appends one scored entry to pos.move_list.
 */
#include "board/movegen.h"

#include "board/gen_common.h"

using namespace gen;

void add_move(Position& pos, int type, int from, int to, int promotion, int bonus) {
    // Moves past MAX_MOVES are dropped without notice.
    if (pos.move_count >= MAX_MOVES) return;
    // Quiet means an empty target, no promotion and no pawn (cell 0x50) landing on the en-passant
    // square.
    bool quiet = pos.board[to] == EMPTY_CELL && promotion == 0 &&
                 !(to == pos.ep_square && (pos.board[from] & 0x70) == 0x50);
    MoveEntry& e = pos.move_list[pos.move_count++];
    e.move = move_code(from, to, promotion);
    // relaxed_load because the root driver writes iteration_depth; history ordering applies from
    // HISTORY_ORDER_DEPTH on.
    e.score = order_score(pos.side, relaxed_load(iteration_depth) >= HISTORY_ORDER_DEPTH, type, from, to, quiet, bonus);
}

template <int Us>
static int generate(Position& pos, MoveEntry* list) {
    constexpr int them = Us ^ 1;
    using P = Pawn<Us>;
    ListSink out(pos, list);
    const u64 own = pos.occupied[Us];
    const u64 enemy = pos.occupied[them];
    const u64 occ = own | enemy;
    const u64 not_own = ~own;

    int k = pos.king_square[Us];
    out.piece(KING, k, king_attacks[k] & not_own & ~king_attacks[pos.king_square[them]]);

    // Every piece counts as movable and every square not our own as a target.
    piece_moves<Us>(pos, out, ~u64(0), not_own, occ);

    const u64 pawns = pos.pieces[Us][PAWN];
    const u64 capture_targets = enemy | square_bit[pos.ep_square];
    out.pawns(P::diag(pawns) & capture_targets, P::DIAG, P::LAST_RANK, true);
    out.pawns(P::anti(pawns) & capture_targets, P::ANTI, P::LAST_RANK, true);
    u64 single = P::push(pawns) & ~occ;
    u64 dbl = P::push(single & P::DOUBLE_RANK) & ~occ;
    out.pushes(single | dbl, P::PUSH, P::LAST_RANK);

    castles<Us>(pos, out, occ, Pawn<them>::attacks(pos.pieces[them][PAWN]));

    return store_list(pos, out);
}

int gen_moves(Position& pos, MoveEntry* list) {
    return pos.side == WHITE ? generate<WHITE>(pos, list) : generate<BLACK>(pos, list);
}
