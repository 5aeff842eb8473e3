/*
 * Runs a principal-variation node as steps over an explicit frame stack rather than by recursion.
 * pv_enter screens the node with draws, tablebases, mate-distance bounds, learning, the hash table
 * and enhanced cutoffs, fills the move list, and may lower the depth for internal deepening.
 * pv_begin_pass starts each pass over the list. pv_next picks a move, makes it and pushes a child
 * of the right kind, returning STEP_PUSHED. When the child returns, pv_resume either pushes a
 * re-search or hands the score to pv_move_end. pv_move_end unmakes the move, keeps node counts or
 * MultiPV scores as the list's order, raises alpha or cuts off, and loops back to pv_next until
 * pv_end stores the result.
 */
#include "board/legal.h"
#include "board/make_move.h"
#include "board/move_check.h"
#include "core/option_values.h"
#include "platform/output.h"
#include "search/best_entry.h"
#include "search/draw_score.h"
#include "book/learning.h"
#include "search/node_steps.h"
#include "search/pv_store.h"
#include "search/result_lines.h"
#include "search/root_driver.h"
#include "search/root_state.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/transposition_table.h"

static i32 pv_begin_pass(SearchContext& ctx);

// A root restricted by "searchmoves" scores only some of its moves: what it
// finds is not the position's value and must not answer a later search.
static void store_node(SearchContext& ctx, const SearchFrame& f, i32 score, Bound bound, Move move) {
    if (ctx.block->ply == 0 && ctx.thread == 0 && root_restrict_count >= 0) return;
    store_tt(ctx.thread, ctx.block->pos, f, score, bound, move);
}
static i32 pv_next(SearchContext& ctx);

static const int PLAY_OPTION[6] = {OPTION_KING_PLAY,   OPTION_QUEEN_PLAY,  OPTION_ROOK_PLAY,
                                   OPTION_BISHOP_PLAY, OPTION_KNIGHT_PLAY, OPTION_PAWN_PLAY};

// The piece-play bonus of a move at this ply; halves with every ply.
static i32 piece_play_bonus(const Position& pos, Move m, int ply) {
    // The option value is shifted right by ply, so a value of 40 gives 10 at ply 2. The cutoff at
    // 31 keeps the shift in range.
    if (ply >= 31) return 0;
    const int type = piece_on(pos, move_from(m));
    if (type >= 6) return 0;
    return static_cast<i32>(option_value(PLAY_OPTION[type])) >> ply;
}

static i32 multipv() { return static_cast<i32>(option_value(OPTION_MULTIPV)); }

// The moves of a stored list that are legal here, in stored order; 0 when the
// stored list shares none with the legal moves.
static int keep_legal_entries(int thread, Position& pos, MoveEntry* list, int count) {
    MoveEntry legal[MAX_MOVES];
    return keep_moves_in(list, count, legal, gen_legal_moves(thread, pos, legal));
}

static void fill_move_list(SearchContext& ctx, SearchFrame& f, int ply) {
    Position& pos = ctx.block->pos;
    // A restricted root takes its moves from root_restrict_list, and a pv_slot of -1 makes its
    // order go back there at the end.
    if (ply == 0 && ctx.thread == 0 && root_restrict_count >= 0) {
        f.pv_slot = -1;
        std::memcpy(f.moves, root_restrict_list, sizeof(MoveEntry) * static_cast<std::size_t>(root_restrict_count));
        f.move_count = keep_legal_entries(ctx.thread, pos, f.moves, root_restrict_count);
        return;
    }
    // Only thread 0 consults the stored lists.
    f.pv_slot = ctx.thread == 0 ? lookup_pv_list(ctx.thread, f.moves) : -1;
    if (f.pv_slot >= 0) {
        f.move_count = keep_legal_entries(ctx.thread, pos, f.moves, pv_store_counts[f.pv_slot]);
        if (f.move_count > 0) return;
        // A stored list with no legal move left is dropped, and a fresh list is generated instead.
        f.pv_slot = -1;
    }
    f.move_count = gen_legal_moves(ctx.thread, pos, f.moves);
    score_moves(ctx.thread, pos, f.moves, f.move_count);
}

i32 pv_enter(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    const bool root = ply == 0;
    f.score_shift = 0;
    open_frame(block, f);
    // A count of 255 stands for a list not yet generated.
    f.move_count = 255;
    f.in_check = king_in_check(pos);
    if (root && f.alpha > -SCORE_ILLEGAL) research_flag = 0;
    if (count_node_and_test_stop(ctx, false)) return STEP_STOPPED;
    if (root) {
        // When the stored lists fill three quarters of the slots, they are aged. If that is not
        // enough, used falls to half, so that new lists overwrite from there. Example: 100 slots
        // with 80 still in use after aging gives used = 50.
        const i32 crowded = pv_store_slots * 3 / 4;
        if (pv_store_slots > 0 && pv_store_used >= crowded) {
            age_pv_store();
            if (pv_store_used >= crowded) pv_store_used = pv_store_slots / 2;
        }
    } else {
        if (is_draw_position(pos)) return draw_score(pos);
        i32 tb_score;
        if (probe_tb(ctx.thread, pos, ply, tb_score)) return tb_score;
        // These are mate-distance bounds. Nothing here can score worse than being mated at this
        // ply or better than mating at the next, and a window that closes returns at once.
        if (f.alpha < ply - SCORE_MATE) f.alpha = ply - SCORE_MATE;
        if (f.beta > SCORE_MATE - 1 - ply) f.beta = SCORE_MATE - 1 - ply;
        if (f.alpha >= f.beta) return f.alpha;
    }
    fill_move_list(ctx, f, ply);
    // With no legal move the node is checkmate, scored by ply, or else a draw.
    if (f.move_count == 0) return f.in_check ? ply - SCORE_MATE : draw_score(pos);
    // In check, the node is extended by one ply. At the root this happens only once, while
    // root_extended is unset.
    if (f.in_check && !(root && root_extended)) {
        extend_for_replies(f, f.move_count);
        add_extension(f, ONE_PLY);
        if (root) root_extended = 1;
    }
    if (ply == 1) {
        i32 learned;
        if (probe_learning(pos.key, f.depth, &learned)) {
            // Learned at the root of an older search: one ply nearer to it here.
            const bool mate = learned > 30000 || learned < -30000;
            // Each learned mate score moves one step toward zero.
            if (learned > 30000) learned--;
            else if (learned < -30000) learned++;
            // A learned mate is what the best move found there gave at least
            // (its other moves may not have been answered): a lower bound.
            if (!mate || learned >= f.beta) return learned;
        }
    }
    Move hash_move = 0;
    i32 hit = probe_tt(ctx.thread, pos, f, f.alpha, f.beta, hash_move);
    // A bound (every enhanced cutoff is one) may answer the root, but a result
    // line shows only a score that a search has found exactly.
    const bool exact = root && hit != SCORE_NONE && tt_holds_exact(pos);
    f.best_move = hash_move;
    if (hit == SCORE_NONE) {
        Move etc_move = 0;
        // Enhanced cutoffs are tried only when the table gave no result. A cutoff found there is
        // stored as a lower bound under its move.
        hit = probe_etc(ctx.thread, pos, f, f.beta, etc_move);
        if (hit != SCORE_NONE) {
            f.best_move = etc_move;
            store_node(ctx, f, hit, BOUND_LOWER, f.best_move);
        }
    }
    if (hit != SCORE_NONE) {
        // Below the root, any table or cutoff result ends the node.
        if (!root) return hit;
        // A root hit counts only with a legal root move behind it.
        if (f.best_move != 0 && index_of_move(f.moves, f.move_count, f.best_move) >= 0) {
            if (allows_repetition(pos, f.best_move)) {
                const i32 draw = draw_score(pos);
                // If the move allows a repetition, the score can be no better than the draw score.
                if (draw < hit) hit = draw;
            }
            if (hit > f.alpha) {
                // This pairs with the clearing of research_flag at node entry.
                if (f.alpha > -SCORE_ILLEGAL) research_flag = 1;
                record_best(f.best_move, 0, hit);
                // With several lines requested, the root searches on even after a hit.
                if (multipv() == 1) {
                    if (exact) report_pv(ctx.thread, hit, 1, f.best_move);
                    return hit;
                }
            }
        }
    }
    // A hash move that cannot be played here is no guide. One the list lacks
    // (pseudo-legal but not legal) still marks the list's first entry, with
    // no deepening, and never enters the list itself.
    if (f.best_move != 0 && f.pv_slot == -1 && !is_pseudo_legal(pos, f.best_move)) f.best_move = 0;
    f.full_depth = f.depth;
    // Without a guiding move or stored list, deep nodes deepen internally. Example: depth 1300
    // gives passes at 788 and 1300.
    if (f.best_move == 0 && f.depth >= 1024 && f.pv_slot == -1) f.depth = first_pass_depth(f.depth);
    return pv_begin_pass(ctx);
}

static i32 pv_begin_pass(SearchContext& ctx) {
    SearchFrame& f = ctx.block->frames[ctx.block->ply];
    f.score_shift = 0;
    f.best = -SCORE_MATE;
    // The best move gets SCORE_ILLEGAL, the mark that node counts are kept below. A move that is
    // not in the list marks entry 0.
    if (f.best_move != 0) f.moves[find_move_index(f.moves, f.move_count, f.best_move)].score = SCORE_ILLEGAL;
    f.move_index = 0;
    // pass_alpha keeps alpha as it stood when the pass began, so pv_end can tell an exact result
    // from an upper bound.
    f.pass_alpha = f.alpha;
    return pv_next(ctx);
}

static void store_root_or_pv_list(SearchContext& ctx, SearchFrame& f, int ply) {
    f.moves[find_move_index(f.moves, f.move_count, f.best_move)].score = SCORE_ILLEGAL;
    if (ply == 0 && ctx.thread == 0 && root_restrict_count >= 0) {
        // A restricted root keeps its order in the search's own list.
        std::memcpy(root_restrict_list, f.moves, sizeof(MoveEntry) * static_cast<std::size_t>(f.move_count));
        root_restrict_count = f.move_count;
        return;
    }
    // A list that was not stored before takes the first free slot. store_pv_list extends the used
    // range when given that slot.
    const int slot = f.pv_slot >= 0 ? f.pv_slot : pv_store_used;
    f.pv_slot = slot;
    // The zero fill clears the unused tail of the fixed-size list.
    MoveEntry list[PV_LIST_SIZE] = {};
    std::memcpy(list, f.moves, sizeof(MoveEntry) * static_cast<std::size_t>(f.move_count));
    // The count is recorded only when the store accepted the slot.
    if (store_pv_list(ctx.thread, slot, list)) pv_store_counts[slot] = static_cast<u8>(f.move_count);
}

static i32 pv_end(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    // Restoring full_depth makes the table entry carry the node's real depth rather than a pass
    // depth.
    f.depth = f.full_depth;
    const bool raised = f.best > f.pass_alpha;
    store_node(ctx, f, f.best, raised ? BOUND_EXACT : BOUND_UPPER, f.best_move);
    if (raised && ctx.thread == 0 && (f.depth >= 768 || ply == 0)) store_root_or_pv_list(ctx, f, ply);
    // A MultiPV root returns alpha, which is the score of the last requested line once that many
    // lines exist.
    return ply == 0 && multipv() > 1 ? f.alpha : f.best;
}

static i32 pv_next(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    for (;;) {
        if (f.move_index < f.move_count) break;
        // When the list is exhausted, the next pass runs 512 deeper. The node ends once the depth
        // passes full_depth.
        f.depth += 512;
        if (f.depth > f.full_depth) return pv_end(ctx);
        return pv_begin_pass(ctx);
    }
    select_best_entry(f.move_count, f.moves, f.move_index);
    const Move m = f.moves[f.move_index].move;
    f.move = m;
    const i32 bonus = piece_play_bonus(pos, m, ply);
    // The piece-play bonus is added to the mover's piece-square sums before the move is made.
    // pv_move_end subtracts the same value after it unmakes the move.
    pos.pcsq_mg[pos.side] += bonus;
    pos.pcsq_eg[pos.side] += bonus;
    const bool last_pass = f.depth >= f.full_depth;
    if (ply == 0 && protocol_mode == PROTOCOL_UCI && last_pass) report_currmove(m, f.move_index, 1);
    // The score is read before the list is reordered or overwritten. It centres the MultiPV window
    // below.
    const i32 list_score = f.moves[f.move_index].score;
    make_move(pos, m, f.captured);
    // start_nodes counts only non-quiescence nodes, so pv_move_end can take this move's subtree
    // size from it.
    f.start_nodes = node_count - qnode_count;
    if (f.depth < 512) {
        push_child(ctx, FRAME_QS_ENTER, FRAME_PV_QS_DONE, -f.beta, -f.alpha, -1, 0);
    } else if (f.move_index == 0) {
        push_child(ctx, FRAME_PV_ENTER, FRAME_PV_FIRST_DONE, -f.beta, -f.alpha, 0, 0);
    } else if (ply == 0 && last_pass && f.move_index < multipv()) {
        // Each later MultiPV root line searches a window of 30 on either side of the score it had
        // before.
        push_child(ctx, FRAME_PV_ENTER, FRAME_PV_MULTIPV_DONE, -(list_score + 30), -(list_score - 30), 0, 0);
    } else {
        // All other moves get a zero-window scout at alpha.
        push_child(ctx, FRAME_ZW_ENTER, FRAME_PV_SCOUT_DONE, -(f.alpha + 1), -f.alpha, -1, 0);
    }
    return STEP_PUSHED;
}

void rank_multipv_line(MoveEntry* moves, int index, i32 score, int lines, int& first_line, int& last_line) {
    int k = -1;
    // k is the first earlier line that the new score beats. If there is none, the move stays where
    // it is.
    for (int i = 0; i < index; i++)
        if (moves[i].score < score) {
            k = i;
            break;
        }
    first_line = 1;
    last_line = 0;
    if (k >= 0) {
        const MoveEntry moved{moves[index].move, static_cast<i16>(score)};
        for (int i = index; i > k; i--) moves[i] = moves[i - 1];
        moves[k] = moved;
        first_line = k + 1;
        last_line = index + 1 < lines ? index + 1 : lines;
    } else if (index + 1 <= lines) {
        first_line = last_line = index + 1;
    }
}

// Example: depth 1300 gives 512 + 276 = 788. One further step of 512 reaches 1300 exactly.
i32 first_pass_depth(i32 depth) { return 512 + depth % 512; }

static i32 pv_move_end(SearchContext& ctx, i32 s) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    const bool root = ply == 0;
    const bool last_pass = f.depth >= f.full_depth;
    const i32 m_pv = multipv();
    // The move is unmade first, so the bonus is computed again on the same piece and square it was
    // added for.
    unmake_move(pos, f.move, f.captured, frame_undo(f));
    const i32 bonus = piece_play_bonus(pos, f.move, ply);
    pos.pcsq_mg[pos.side] -= bonus;
    pos.pcsq_eg[pos.side] -= bonus;
    if (root && m_pv > 1 && last_pass) {
        // At a MultiPV root on the last pass, the list keeps search scores, which rank the lines
        // and centre their windows.
        f.moves[f.move_index].score = static_cast<i16>(s);
    } else {
        const u64 n = node_count - f.start_nodes - qnode_count;
        // The subtree size is scaled by a shift. When it outgrows 32767, the shift grows and
        // earlier entries are halved so that all counts share one scale. Example: n = 100000 ends
        // with a shift of 2, giving 25000.
        while ((n >> f.score_shift) > 32767) {
            f.score_shift++;
            for (int i = 0; i < f.move_index; i++) f.moves[i].score = static_cast<i16>(f.moves[i].score >> 1);
        }
        // 32767 marks a stored list's best move; no count may look like it.
        const u64 scaled = n >> f.score_shift;
        f.moves[f.move_index].score = static_cast<i16>(scaled > 32766 ? 32766 : scaled);
    }
    // The child's best move is read from its frame, and index FRAME_COUNT is never read.
    const Move child_best = ply + 1 < FRAME_COUNT ? block.frames[ply + 1].best_move : 0;
    if (s >= f.beta) {
        f.best_move = f.move;
        store_node(ctx, f, s, BOUND_LOWER, f.move);
        update_killers(ctx.thread, pos, f.move, ply);
        if (root) record_best(f.move, child_best, s);
        // A cutoff in an early pass starts the next, deeper pass at once, with this move served
        // first.
        if (!last_pass) {
            f.depth += 512;
            return pv_begin_pass(ctx);
        }
        return s;
    }
    if (s > f.best) {
        f.best = s;
        f.best_move = f.move;
    }
    if (s > f.alpha) {
        // Only the node's end knows the score exactly: a limit may stop the
        // search before the other moves have been answered.
        if (s == f.best) {
            store_node(ctx, f, s, BOUND_LOWER, f.move);
            if (root) record_best(f.move, child_best, s);
        }
        // Inner nodes and earlier root passes only raise alpha. Result lines are reported only on
        // the root's last pass.
        if (!root || !last_pass) {
            f.alpha = s;
        } else if (m_pv == 1) {
            report_pv(ctx.thread, s, 1, f.move);
            f.alpha = s;
        } else {
            int first_line, last_line;
            rank_multipv_line(f.moves, f.move_index, s, m_pv, first_line, last_line);
            for (int line = first_line; line <= last_line; line++)
                report_pv(ctx.thread, f.moves[line - 1].score, line, f.moves[line - 1].move);
            // alpha becomes the score of the last requested line once that many moves have been
            // searched.
            if (f.move_index >= m_pv - 1) f.alpha = f.moves[m_pv - 1].score;
        }
    }
    f.move_index++;
    return pv_next(ctx);
}

i32 pv_resume(SearchContext& ctx, i32 state, i32 s) {
    SearchFrame& f = ctx.block->frames[ctx.block->ply];
    // A scout score strictly inside the window may be better than the current best, so the move is
    // searched again with the full window.
    if (state == FRAME_PV_SCOUT_DONE && f.alpha < s && s < f.beta) {
        push_child(ctx, FRAME_PV_ENTER, FRAME_PV_RESEARCH_DONE, -f.beta, -f.alpha, 0, 0);
        return STEP_PUSHED;
    }
    if (state == FRAME_PV_MULTIPV_DONE) {
        // A score on the window's edge is only a bound: the child failed there.
        const i32 l = f.moves[f.move_index].score;
        // l is still the score from before this search, since pv_move_end has not overwritten it
        // yet.
        if (s <= l - 30 || s >= l + 30) {
            push_child(ctx, FRAME_PV_ENTER, FRAME_PV_MULTIPV_RESEARCH_DONE, -f.beta, -f.alpha, 0, 0);
            return STEP_PUSHED;
        }
    }
    return pv_move_end(ctx, s);
}
