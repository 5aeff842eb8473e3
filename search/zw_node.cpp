/*
 * Searches one node with the null window (beta - 1, beta) as resumable steps over the thread's
 * frame stack rather than by recursion. zw_enter runs the cheap cutoffs (draw, tablebase, mate
 * distance, table probe, child probe, null move); zw_prepare_moves and zw_next then hand out moves
 * one at a time. A step that returns STEP_PUSHED has made a move and pushed a child frame, naming
 * the state to resume in: zw_null_done, zw_move_done or zw_research_done. Each of these undoes the
 * move before it scores or continues. Any other return value is the node's final score.
 */
#include "board/legal.h"
#include "board/make_move.h"
#include "board/move_check.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "core/option_values.h"
#include "search/draw_score.h"
#include "search/node_steps.h"
#include "search/root_state.h"
#include "search/search.h"
#include "search/tablebase.h"
#include "search/transposition_table.h"

static i32 zw_prepare_moves(SearchContext& ctx);
static i32 zw_next(SearchContext& ctx);

// Pawns on their last three ranks before promotion with no enemy pawn ahead
// on their own file and none attacking a square of that file ahead of them:
// on a neighbouring file only a pawn two or more ranks ahead does that.
static u64 find_passers(const Position& pos, int colour) {
    const u64 h_file = 0x0101010101010101ULL, a_file = h_file << 7;
    const u64 enemy = pos.pieces[colour ^ 1][PAWN];
    u64 pawns = pos.pieces[colour][PAWN] & (colour == WHITE ? 0x00FFFFFF00000000ULL : 0x00000000FFFFFF00ULL);
    u64 result = 0;
    while (pawns) {
        const int sq = pop_lsb(pawns);
        const u64 b = u64(1) << sq;
        // Neighbouring-file bits; the masks stop a shift from wrapping a pawn on an edge file onto
        // the opposite edge.
        const u64 sides = ((b << 1) & ~h_file) | ((b >> 1) & ~a_file);
        u64 span;
        if (colour == WHITE) {
            // The square ahead and both neighbouring files two ranks ahead, then filled toward
            // promotion by doubling shifts of 8, 16 and 32.
            span = (b << 8) | (sides << 16);
            span |= span << 8;
            span |= span << 16;
            span |= span << 32;
        } else {
            span = (b >> 8) | (sides >> 16);
            span |= span >> 8;
            span |= span >> 16;
            span |= span >> 32;
        }
        if ((span & enemy) == 0) result |= b;
    }
    return result;
}

i32 probe_etc(int thread, Position& pos, SearchFrame& f, i32 beta, Move& move) {
    // Child entries need only one ply less depth than this node; every return path adds the ply
    // back.
    f.depth -= ONE_PLY;
    // 255 marks a list not generated yet; the generated list stays in the frame for the move loop.
    if (f.move_count == 255) f.move_count = gen_moves(pos, f.moves);
    const u64 key = pos.key;
    const int side = pos.side;
    const int ply = thread_slots[thread].block->ply;
    // Every child's slot is asked for before the first is read, so that the
    // cache misses overlap.
    u64 child_keys[MAX_MOVES];
    for (int i = 0; i < f.move_count; i++) {
        child_keys[i] = predict_key(pos, f.moves[i].move);
        prefetch_tt(child_keys[i]);
    }
    for (int i = 0; i < f.move_count; i++) {
        const Move m = f.moves[i].move;
        const u64 child_key = child_keys[i];
        // The position briefly takes the child's key and side so the repetition test and the draw
        // score see the child; both are restored before the cutoff test.
        pos.key = child_key;
        pos.side = side ^ 1;
        i32 c = SCORE_NONE;
        const bool repeated = count_in_history(pos, child_key ^ static_cast<u64>(pos.side)) > 0;
        if (repeated) {
            c = draw_score(pos);
        } else if (hash_entries != 0) {
            const HashEntry e = load_tt_entry(hash_table[child_key & hash_mask]);
            if (tt_entry_matches(e, child_key, pos.side) &&
                e.depth >= f.depth / ONE_PLY && pos.fifty < 76 && e.contempt_side == engine_side) {
                // The child's mate scores count from the child, one ply below.
                const i32 s = score_from_tt(e.score, ply + 1);
                // Bounds are read in the child's window (-beta, 1 - beta). Only a child score of
                // -beta or less gives this node a score of beta or more, i.e. a cutoff.
                if (e.bound == BOUND_EXACT || (e.bound == BOUND_UPPER && s <= -beta) ||
                    (e.bound == BOUND_LOWER && s >= 1 - beta))
                    c = s;
            }
        }
        pos.key = key;
        pos.side = side;
        if (c != SCORE_NONE && c <= -beta) {
            move = m;
            f.depth += ONE_PLY;
            return -c;
        }
    }
    f.depth += ONE_PLY;
    return SCORE_NONE;
}

bool may_try_null_move(const ThreadBlock& block, const SearchFrame& f) {
    const Position& pos = block.pos;
    // The parent frame waiting in FRAME_ZW_NULL_DONE means this node is the reply to a null move;
    // two null moves in a row are refused.
    const bool after_null = block.ply > 0 && block.frames[block.ply - 1].state == FRAME_ZW_NULL_DONE;
    // 512 is two plies. A beta of -30000 or less lies in mate range, where a null-move cutoff
    // proves nothing.
    return option_value(OPTION_NULLMOVE) && f.depth >= 512 && !after_null && !f.in_check && f.beta > -30000 &&
           pos.material[pos.side] >= 1;
}

// Every condition of a reduction but the check test, which costs the most.
static bool may_reduce(const SearchFrame& f, bool quiet, bool passer) {
    return f.pick_stage == PICK_REST && f.move_index >= option_value(OPTION_LMR_MIND) && !f.in_check &&
           f.depth >= option_value(OPTION_LMR_DEPTH) * 256 && !passer && quiet;
}

// Returns a negative extension in 1/256 ply and counts the reduction in the frame, so later moves
// reduce more. Example: factor 4, static 2, ninth reduction: -64 * (9 / 4) - 128 = -256, one full
// ply.
i32 late_move_reduction(SearchFrame& f, bool quiet, bool checking, bool passer) {
    if (!may_reduce(f, quiet, passer) || checking) return 0;
    f.reductions++;
    // A factor of 0 switches the growing term off rather than dividing by it.
    const i64 fact = option_value(OPTION_LMR_EXTEND_FACT);
    const i64 growing = fact != 0 ? 64 * (f.reductions / fact) : 0;
    return static_cast<i32>(-growing - 64 * option_value(OPTION_LMR_EXTEND_STATIC));
}

i32 zw_enter(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    open_frame(block, f);
    f.move_count = 255;
    f.static_eval = SCORE_NONE;
    f.approx_eval = SCORE_NONE;
    f.futile = 0;
    f.threat = 0;
    f.pick_stage = PICK_START;
    f.reductions = 0;
    prefetch_tt(pos.key);
    // A position whose side to move can capture the king scores SCORE_ILLEGAL, so the parent
    // discards the move that led here.
    if (is_illegal_position(pos)) return SCORE_ILLEGAL;
    if (count_node_and_test_stop(ctx, false)) return STEP_STOPPED;
    if (is_draw_position(pos)) return draw_score(pos);
    // 1792 is seven plies: tablebases are probed near the root or at deep nodes only.
    if (ply < 3 || f.depth >= 1792) {
        i32 tb_score;
        if (probe_tb(ctx.thread, pos, ply, tb_score)) return tb_score;
    }
    // Mate distance: at ply 5 the worst reachable score is -31995, and the best is 31994, since a
    // mate needs one more ply. A beta at or below the first, or above the second, decides the node
    // at once.
    if (f.beta <= ply - SCORE_MATE) return ply - SCORE_MATE;
    if (f.beta > SCORE_MATE - 1 - ply) return SCORE_MATE - 1 - ply;
    f.in_check = king_in_check(pos);
    if (f.in_check) {
        f.move_count = gen_evasions(pos, f.moves);
        // No evasion while in check is mate, scored by distance from the root.
        if (f.move_count == 0) return ply - SCORE_MATE;
        extend_for_replies(f, f.move_count);
        add_extension(f, ONE_PLY);
    }
    Move hash_move = 0;
    const i32 tt_score = probe_tt(ctx.thread, pos, f, f.beta - 1, f.beta, hash_move);
    f.best_move = hash_move;
    if (tt_score != SCORE_NONE) return tt_score;
    // Probing the children (6+ plies, hash move known) costs a move generation, so it is kept for
    // deep nodes that already expect a cutoff.
    if (f.depth >= 1536 && f.best_move != 0) {
        Move etc_move = 0;
        const i32 etc = probe_etc(ctx.thread, pos, f, f.beta, etc_move);
        if (etc != SCORE_NONE) {
            store_tt(ctx.thread, pos, f, etc, BOUND_LOWER, etc_move);
            return etc;
        }
    }
    if (may_try_null_move(block, f)) {
        f.static_eval = eval_lazy(pos, f.beta - 1, f.beta);
        f.approx_eval = pos.e.approx_score;
        if (f.static_eval >= f.beta && pos.e.null_ok) {
            make_null_move(pos);
            f.move = NULL_MOVE;
            // Example: depth 2048, NULL_X2 1, NULL_X1 0 gives 32768, capped at depth - 256 = 1792.
            // The cap keeps the reduction below the node's full depth.
            const i64 scaled = 16 * (option_value(OPTION_NULL_X2) * f.depth + option_value(OPTION_NULL_X1));
            const i32 r = static_cast<i32>(scaled < f.depth - 256 ? scaled : f.depth - 256);
            f.ext = r;
            push_child(ctx, f.depth - r < 512 ? FRAME_QS_ENTER : FRAME_ZW_ENTER, FRAME_ZW_NULL_DONE, -f.beta, 1 - f.beta,
                       1, -r);
            return STEP_PUSHED;
        }
    }
    return zw_prepare_moves(ctx);
}

i32 zw_null_done(SearchContext& ctx, i32 s) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[block.ply];
    // The refutation found for the null move stays in the child frame, which is still intact, and
    // is kept as the threat.
    f.threat = block.frames[block.ply + 1].best_move;
    unmake_null_move(pos, f.saved_ep_square);
    restore_frame_words(pos, f);
    if (s > f.best) {
        f.best = s;
        if (s >= f.beta) {
            // Stores beta rather than the null-move score, as a lower bound only.
            store_tt(ctx.thread, pos, f, f.beta, BOUND_LOWER, f.best_move);
            return s;
        }
    }
    return zw_prepare_moves(ctx);
}

static i32 zw_prepare_moves(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[block.ply];
    if (f.best_move != 0 && !is_pseudo_legal(pos, f.best_move)) {
        f.best_move = 0;
    } else if (f.best_move != 0) {
        if (f.move_count == 255) {
            // With no list yet, the hash move becomes the sole entry, so it can be searched before
            // any generation.
            f.moves[0] = MoveEntry{f.best_move, 0};
        } else {
            int k = -1;
            for (int i = 0; i < f.move_count; i++)
                if (f.moves[i].move == f.best_move) {
                    k = i;
                    break;
                }
            // A hash move the list lacks is not searched: no generated move is lost for it.
            if (k < 0) {
                f.best_move = 0;
            } else {
                const MoveEntry hash_entry = f.moves[k];
                f.moves[k] = f.moves[0];
                f.moves[0] = hash_entry;
            }
        }
    }
    // One entry at the front is ready to pick; move_index starts before it.
    f.pick_end = f.best_move != 0 ? 1 : 0;
    f.move_index = -1;
    f.passers[WHITE] = find_passers(pos, WHITE);
    f.passers[BLACK] = find_passers(pos, BLACK);
    return zw_next(ctx);
}

static i32 zw_next(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[block.ply];
    while (next_move(ctx.thread, pos, f, ctx.margins)) {
        if (f.pick_stage == PICK_REST) f.node_type = 1;
        f.moves[f.move_index].score = -SCORE_MATE;
        const Move m = f.move;
        // A move that captures the enemy king means the position was reached illegally.
        if (move_to(m) == pos.king_square[pos.side ^ 1]) return SCORE_ILLEGAL;
        const bool passer = (f.passers[pos.side] >> move_from(m)) & 1;
        const bool quiet = is_quiet_move(pos, m);
        // Only futility and the reduction ask whether a quiet move checks; the
        // test is left out where neither would look at it.
        const bool futility_asks = f.futile && f.best > -SCORE_MATE && quiet && !passer;
        const bool checking = (futility_asks || may_reduce(f, quiet, passer)) && gives_check(pos, m);
        // Futility: once some score exists, a quiet move that neither checks nor pushes a passer
        // is skipped.
        if (futility_asks && !checking) continue;
        f.ext = late_move_reduction(f, quiet, checking, passer);
        // Prefetch only for a child searched as a zero-window node.
        if (f.depth + f.ext >= 512) prefetch_tt(predict_key(pos, m));
        make_move(pos, m, f.captured);
        push_child(ctx, f.depth + f.ext < 512 ? FRAME_QS_ENTER : FRAME_ZW_ENTER, FRAME_ZW_MOVE_DONE, -f.beta, 1 - f.beta,
                   -f.node_type, f.ext);
        return STEP_PUSHED;
    }
    // No move produced a usable score, so the node takes the draw score. The store is an upper
    // bound, as no move reached beta.
    if (f.best == -SCORE_MATE) f.best = draw_score(pos);
    store_tt(ctx.thread, pos, f, f.best, BOUND_UPPER, f.best_move);
    return f.best;
}

static i32 zw_move_end(SearchContext& ctx, i32 s) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[block.ply];
    unmake_move(pos, f.move, f.captured, frame_undo(f));
    // History is changed by thread 0 only. Each quiet-stage move searched is penalised and a
    // cutoff move rewarded, so a move that fails high nets the difference.
    if (ctx.thread == 0 && f.pick_stage == PICK_REST) history_penalty(f.move);
    if (s > f.best) {
        f.best = s;
        if (s >= f.beta) {
            if (ctx.thread == 0 && f.pick_stage != PICK_CAPTURES) history_bonus(f.move);
            f.best_move = f.move;
            store_tt(ctx.thread, pos, f, s, BOUND_LOWER, f.move);
            // Tested after unmake, so quietness is judged in this node's position.
            if (is_quiet_move(pos, f.move)) update_killers(ctx.thread, pos, f.move, block.ply);
            return s;
        }
    }
    return zw_next(ctx);
}

i32 zw_move_done(SearchContext& ctx, i32 s) {
    ThreadBlock& block = *ctx.block;
    SearchFrame& f = block.frames[block.ply];
    // A reduced move that failed high is searched again at full depth (extension 0) before it may
    // cause a cutoff.
    if (s >= f.beta && f.ext < 0) {
        push_child(ctx, f.depth < 512 ? FRAME_QS_ENTER : FRAME_ZW_ENTER, FRAME_ZW_RESEARCH_DONE, -f.beta, 1 - f.beta, -1,
                   0);
        return STEP_PUSHED;
    }
    return zw_move_end(ctx, s);
}

i32 zw_research_done(SearchContext& ctx, i32 s) { return zw_move_end(ctx, s); }
