/*
 * Quiescence search as a resumable step machine. qs_enter sets up the frame at block.ply, clamps
 * the window, stands pat and generates captures, or evasions when in check, then hands over to
 * qs_next. qs_next takes the best-ordered remaining move, filters it, makes it and pushes a child
 * frame, returning STEP_PUSHED. When the child ends, qs_move_done gets its score, unmakes the
 * move, and either cuts off at beta or updates alpha and best and resumes qs_next. move_index,
 * alpha, best and move live in the frame between these calls.
 */
#include "board/captures.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "search/best_entry.h"
#include "search/draw_score.h"
#include "search/node_steps.h"
#include "search/pv_store.h"

static i32 qs_next(SearchContext& ctx);

i32 qs_enter(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    const int ply = block.ply;
    SearchFrame& f = block.frames[ply];
    // Past the ply limit no frame is opened and the incoming alpha is the score.
    if (ply >= MAX_PLY) {
        f.best_move = 0;
        return is_illegal_position(pos) ? SCORE_ILLEGAL : f.alpha;
    }
    open_frame(block, f);
    if (is_illegal_position(pos)) return SCORE_ILLEGAL;
    if (count_node_and_test_stop(ctx, true)) return STEP_STOPPED;
    if (is_draw_position(pos)) return draw_score(pos);
    // Mate-distance bounds: nothing reachable from this ply mates sooner. At ply 3, alpha is
    // raised to at least 3 - SCORE_MATE.
    if (f.alpha < ply - SCORE_MATE) f.alpha = ply - SCORE_MATE;
    if (f.beta > SCORE_MATE - 1 - ply) f.beta = SCORE_MATE - 1 - ply;
    if (f.alpha >= f.beta) return f.alpha;
    f.static_eval = eval_lazy(pos, f.alpha, f.beta);
    f.in_check = king_in_check(pos);
    // Standing pat is only allowed out of check, since a checked side may have no quiet escape.
    if (!f.in_check) {
        if (f.static_eval >= f.beta) return f.static_eval;
        if (f.static_eval > f.alpha) f.alpha = f.static_eval;
    }
    f.best = f.static_eval;
    if (!f.in_check) {
        f.move_count = gen_captures(pos, f.moves, pos.occupied[pos.side ^ 1]);
    } else {
        f.move_count = gen_evasions(pos, f.moves);
        // In check with no evasion is mate at this very ply.
        if (f.move_count == 0) return ply - SCORE_MATE;
        // One check per quiescence line is answered; a second scores as a draw.
        if (f.qs_checks > 0) return draw_score(pos);
        f.qs_checks++;
    }
    f.move_index = 0;
    return qs_next(ctx);
}

static i32 qs_next(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[block.ply];
    while (f.move_index < f.move_count) {
        select_best_entry(f.move_count, f.moves, f.move_index);
        MoveEntry& entry = f.moves[f.move_index];
        const Move m = entry.move;
        f.move = m;
        // Every evasion is searched, and so is every pawn move.
        bool searched = f.in_check != 0;
        if (!searched) {
            const int from = move_from(m), to = move_to(m);
            if (piece_on(pos, from) == PAWN) {
                searched = true;
            } else if ((pos.board[to] & 0x70) != 0x60) {
                i32 s = entry.score;
                // Delta pruning starts with the cheap ordering score. With static_eval 100, score
                // 40 and alpha 200, the sum 190 plus margin does not beat alpha, so the move is
                // skipped without running SEE.
                if (f.alpha < f.static_eval + s + 50) {
                    s = s + compute_see(pos, m) - see_value[piece_on(pos, to)];
                    // The SEE-adjusted score is written back, and the extra test below reads it.
                    entry.score = static_cast<i16>(s);
                    searched = f.alpha < f.static_eval + s + 50;
                }
            }
        }
        // When the filter does not pass a move, including when the target test above fails, the
        // move is skipped.
        if (!searched) {
            f.move_index++;
            continue;
        }
        // This is 1 only when the parent frame is in check and this move's score is under 80. It
        // is passed as push_child's last argument.
        const i32 extra = block.ply > 0 && block.frames[block.ply - 1].in_check && entry.score < 80 ? 1 : 0;
        make_move(pos, m, f.captured);
        push_child(ctx, FRAME_QS_ENTER, FRAME_QS_MOVE_DONE, -f.beta, -f.alpha, 0, 0, extra);
        return STEP_PUSHED;
    }
    return f.best;
}

i32 qs_move_done(SearchContext& ctx, i32 s) {
    ThreadBlock& block = *ctx.block;
    SearchFrame& f = block.frames[block.ply];
    unmake_move(block.pos, f.move, f.captured, frame_undo(f));
    // A fail high records the move and returns at once, leaving the rest of the list untried.
    if (s >= f.beta) {
        f.best_move = f.move;
        return s;
    }
    if (s > f.alpha) f.alpha = s;
    if (s > f.best) f.best = s;
    f.move_index++;
    return qs_next(ctx);
}
