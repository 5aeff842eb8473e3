/*
 * Checks a table by replaying it. Each sampled index is turned into a position, probed, and
 * compared with the best score over its legal replies; each reply is probed in turn and carried
 * back one ply by through_move. A position with no replies is scored directly as mate or
 * stalemate, and the bare kings count as a draw.
 */
#include "search/tablebase_check.h"

#include <algorithm>
#include <cstdio>

#include "board/attacks.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/position.h"
#include "platform/tb_format.h"
#include "search/tablebase.h"

namespace {

// The mover's score of a move into a position scored child for the opponent.
i32 through_move(i32 child) {
    if (child == 0) return 0;
    // A draw stays 0. A win over the opponent (child < 0) drops by 2 for the extra ply, and a loss
    // is only negated; e.g. -31000 becomes 30998 and 31000 becomes -31000.
    return child < 0 ? -child - 2 : -child;
}

// The position of a table entry; false for an entry no position has.
bool set_up(const TbMaterial& m, u64 index, int side, Position& pos) {
    i32 squares[TB_MAX_PIECES];
    bool ep;
    tb_slots_of_index(m, index, squares, ep);
    clear_position(pos);
    for (int i = 0; i < m.slot_count; i++) {
        // Two slots on one square, or the side not to move standing in check, mean that no
        // position has this entry.
        if (all_occupied(pos) & square_bit[squares[i]]) return false;
        add_piece(pos, m.colour[i], m.type[i], squares[i]);
    }
    pos.side = side;
    if (is_attacked(pos, side, pos.king_square[side ^ 1])) return false;
    if (!ep) return true;
    // The opponent's pawn that has just made a double step, if one can have.
    const int step = side == WHITE ? 8 : -8;
    for (u64 b = pos.pieces[side ^ 1][PAWN]; b;) {
        const int p = pop_lsb(b);
        // With white to move, this looks for a black pawn on rank index 4 whose two squares behind
        // are empty and whose passed square a white pawn attacks; that square becomes ep_square.
        if (rank_of(p) != (side == WHITE ? 4 : 3)) continue;
        if (all_occupied(pos) & (square_bit[p + step] | square_bit[p + 2 * step])) continue;
        if (!(calc_pawn_attacks(side, pos.pieces[side][PAWN]) & square_bit[p + step])) continue;
        pos.ep_square = p + step;
        return true;
    }
    return false;
}

}  // namespace

u64 check_tb_table(int table, int side, u64 step, u64& checked) {
    const TbMaterial& m = tb_materials[table];
    u64 wrong = 0;
    checked = 0;
    Position pos;
    MoveEntry list[MAX_MOVES];
    for (u64 index = 0; index < m.size; index += step) {
        if (!set_up(m, index, side, pos)) continue;
        checked++;
        i32 score = 0;
        // probe_tb answers only for thread 0, so every probe here passes 0.
        const bool hit = probe_tb(0, pos, 0, score);
        const int n = gen_legal_moves(0, pos, list);
        i32 best = -99999;
        if (n == 0) best = is_attacked(pos, side ^ 1, pos.king_square[side]) ? -32000 : 0;
        for (int k = 0; k < n; k++) {
            UndoBlock saved;
            save_undo(pos, saved);
            int captured;
            make_move(pos, list[k].move, captured);
            i32 child = 0;  // the bare kings are a draw
            const bool bare = all_occupied(pos) == (pos.pieces[WHITE][KING] | pos.pieces[BLACK][KING]);
            // A reply that no table answers gives -99999 and ends the loop, and best keeps the
            // larger score of the earlier replies.
            if (!bare && !probe_tb(0, pos, 0, child)) child = -99999;
            unmake_move(pos, list[k].move, captured, saved);
            best = std::max(best, child == -99999 ? -99999 : through_move(child));
            if (child == -99999) break;
        }
        // Only the first five mismatches are printed, with 99999 where the table gave no answer.
        if (hit && best == score) continue;
        if (++wrong <= 5)
            std::fprintf(stderr, "%s %s index %llu: table %d, replies %d\n", m.name, side == WHITE ? "w" : "b",
                         static_cast<unsigned long long>(index), hit ? score : 99999, best);
    }
    return wrong;
}
