#include "search/helper_search.h"

#include <cstring>

#include "board/make_move.h"
#include "board/move_check.h"
#include "search/main_stack_view.h"
#include "search/root_driver.h"
#include "search/thread_pool.h"

// Thread 0's nodes with less depth left are not worth joining.
constexpr i32 WALK_MIN_DEPTH = 768;
constexpr i32 SPLIT_REDUCTION_DEPTH = 1280;

// The walk is given up: the next turn of the loop starts again at the root.
static i32 give_up(ThreadBlock& block) {
    block.frames[0].state = FRAME_HELPER_JOIN;
    return STEP_HELPER_WAIT;
}

static void open_split(ThreadBlock& block, const MainFrameView& v) {
    SearchFrame& f = block.frames[0];
    f.depth = relaxed_load(v.depth);
    f.ext_sum = relaxed_load(v.ext_sum);
    f.qs_checks = relaxed_load(v.qs_checks);
    f.beta = relaxed_load(v.beta);
    f.best_move = relaxed_load(v.best_move);
    f.node_type = relaxed_load(v.node_type);
    std::memcpy(&f.saved_key, &block.pos.key, sizeof(UndoBlock));
    f.moves = block.move_arena;
    f.move_count = 0;
    f.ext = 0;
    f.in_check = king_in_check(block.pos);
}

static i32 next_split_move(SearchContext& ctx, HelperWalk& walk);

// Follows thread 0's moves from frame walk.frame until a split point.
static i32 walk_on(SearchContext& ctx, HelperWalk& walk) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    for (;;) {
        const int j = walk.frame;
        // The end of thread 0's stack: join again at once while the search runs.
        if (j >= relaxed_load(main_view_ply) || j >= MAX_PLY) return give_up(block);
        const MainFrameView& v = main_frame_views[j];
        if (relaxed_load(v.depth) < WALK_MIN_DEPTH) return give_up(block);
        const Move m = relaxed_load(v.move);
        if (m == 0 || !is_pseudo_legal(pos, m)) return give_up(block);
        if (relaxed_load(v.node_type) == 1 && relaxed_load(v.move_index) > 0 &&
            relaxed_load(v.pick_stage) == PICK_REST) {
            open_split(block, v);
            walk.entry = relaxed_load(v.move_count);
            return next_split_move(ctx, walk);
        }
        int captured;
        make_move(pos, m, captured);
        walk.frame = j + 1;
    }
}

// Takes thread 0's list entries from the end down to index 1; entry 0 is
// always thread 0's own first move.
static i32 next_split_move(SearchContext& ctx, HelperWalk& walk) {
    ThreadBlock& block = *ctx.block;
    Position& pos = block.pos;
    SearchFrame& f = block.frames[0];
    const int j = walk.frame;
    const MainFrameView& v = main_frame_views[j];
    while (--walk.entry >= 1) {
        const MoveEntry e = view_entry(v, walk.entry);
        f.move = e.move;
        if (!is_pseudo_legal(pos, f.move)) return give_up(block);
        // Thread 0 marks every move it has taken.
        if (e.score == -SCORE_MATE) continue;
        if (relaxed_load(main_view_ply) <= j || relaxed_load(v.saved_key) != pos.key ||
            relaxed_load(v.saved_side) != pos.side)
            return give_up(block);
        if (!f.in_check && f.depth >= SPLIT_REDUCTION_DEPTH && !is_tactical(pos, f.move)) f.ext -= ONE_PLY;
        make_move(pos, f.move, f.captured);
        block.split_moves++;
        push_child(ctx, FRAME_ZW_ENTER, FRAME_HELPER_SPLIT_DONE, -f.beta, 1 - f.beta, -f.node_type, f.ext);
        return STEP_PUSHED;
    }
    f.state = FRAME_HELPER_JOIN;
    const Move m = relaxed_load(v.move);
    if (m == 0 || !is_pseudo_legal(pos, m)) return give_up(block);
    int captured;
    make_move(pos, m, captured);
    walk.frame = j + 1;
    return walk_on(ctx, walk);
}

i32 helper_join(SearchContext& ctx, HelperWalk& walk) {
    if (ctx.thread == 0 || thread_slots[ctx.thread].quit.load()) return STEP_HELPER_QUIT;
    if (!helper_may_join(ctx.thread)) return STEP_HELPER_WAIT;
    ThreadBlock& block = *ctx.block;
    std::memcpy(&block.pos, &root_position, sizeof(Position));
    clear_killers(ctx.thread);
    block.ply = 0;
    walk.frame = 0;
    walk.entry = 0;
    return walk_on(ctx, walk);
}

i32 helper_split_done(SearchContext& ctx, HelperWalk& walk) {
    ThreadBlock& block = *ctx.block;
    SearchFrame& f = block.frames[0];
    unmake_move(block.pos, f.move, f.captured, frame_undo(f));
    f.state = FRAME_HELPER_JOIN;
    return next_split_move(ctx, walk);
}
