// What the node kinds of the search share: the result codes of a state step,
// the push and the steps every node opens with. Private to search/.
#pragma once

#include <climits>
#include <cstring>

#include "board/attacks.h"
#include "board/position.h"
#include "core/option_values.h"
#include "core/relaxed.h"
#include "search/root_state.h"
#include "search/thread_block.h"

// A state step either pushed a child (the loop goes on with it), stopped the
// search, or ended its node with a score.
constexpr i32 STEP_PUSHED = INT_MIN;
constexpr i32 STEP_STOPPED = INT_MIN + 1;

struct SearchContext {
    int thread;
    ThreadBlock* block;
    const i32* margins;  // futility margins of this call of search
    bool publish;        // thread 0 keeps its stack's view for helpers
};

// What a push shows outside the stack: the helpers' view of thread 0's
// frames and the current line.
void report_child_push(SearchContext& ctx);
// Inline: every node but the root is pushed through here.
inline void push_child(SearchContext& ctx, i32 child_state, i32 resume_state, i32 alpha, i32 beta, i32 node_type,
                       i32 extension, i32 extra_checks = 0) {
    ThreadBlock& block = *ctx.block;
    SearchFrame& parent = block.frames[block.ply];
    parent.state = resume_state;
    block.ply++;
    SearchFrame& child = block.frames[block.ply];
    child.depth = parent.depth - ONE_PLY;
    child.ext_sum = parent.ext_sum;
    child.qs_checks = parent.qs_checks + extra_checks;
    child.alpha = alpha;
    child.beta = beta;
    child.node_type = node_type;
    // The frame past the last node only holds the ply-limit step.
    child.state = block.ply >= MAX_PLY ? FRAME_QS_ENTER : child_state;
    const i32 room = relaxed_load(extension_budget) - child.ext_sum;
    const i32 granted = extension < room ? extension : room;
    child.depth += granted;
    child.ext_sum += granted;
    if (ctx.publish || option_value(OPTION_SHOW_CURRLINE)) report_child_push(ctx);
}

// Places the node's list past its parent's and saves the position's undo words.
inline void open_frame(ThreadBlock& block, SearchFrame& frame) {
    const int ply = block.ply;
    // A list starts past its parent's list (or its reservation while the
    // parent has not generated), rounded down to 64 bytes, plus a gap.
    std::size_t offset = 0;
    if (ply > 0) {
        const SearchFrame& parent = block.frames[ply - 1];
        offset = static_cast<std::size_t>(parent.moves - block.move_arena) * sizeof(MoveEntry) +
                 static_cast<std::size_t>(parent.move_count) * sizeof(MoveEntry);
    }
    offset = (offset & ~std::size_t(63)) + 256;
    static_assert(FRAME_COUNT * FRAME_LIST_BYTES + 256 <= MOVE_ARENA_BYTES - MAX_MOVES * sizeof(MoveEntry));
    frame.moves = block.move_arena + offset / sizeof(MoveEntry);
    frame.best = -SCORE_MATE;
    frame.best_move = 0;
    std::memcpy(&frame.saved_key, &block.pos.key, sizeof(UndoBlock));
}

bool is_draw_position(const Position& pos);
// The side to move could capture the enemy king.
inline bool is_illegal_position(const Position& pos) {
    return is_attacked(pos, pos.side, pos.king_square[pos.side ^ 1]);
}
inline bool king_in_check(const Position& pos) { return is_attacked(pos, pos.side ^ 1, pos.king_square[pos.side]); }
inline bool is_quiet_move(const Position& pos, Move m) {
    return (pos.board[move_to(m)] & 0x70) == 0x60 && !is_ep_capture(pos, m) && move_promotion(m) == 0;
}
inline void restore_frame_words(Position& pos, const SearchFrame& frame) {
    std::memcpy(&pos.key, &frame.saved_key, sizeof(UndoBlock));
}
inline UndoBlock frame_undo(const SearchFrame& frame) {
    UndoBlock saved;
    std::memcpy(&saved, &frame.saved_key, sizeof(UndoBlock));
    return saved;
}
// Counts the node on thread 0 and asks the stop test; true means stop.
bool count_node_and_test_stop(SearchContext& ctx, bool quiescence);

// The MultiPV root puts the move at index, just searched with score, into
// the ranked front of the list; lines first..last (none when last < first)
// changed.
void rank_multipv_line(MoveEntry* moves, int index, i32 score, int lines, int& first_line, int& last_line);
// Internal deepening starts at this depth and rises by 512 to the full depth.
i32 first_pass_depth(i32 depth);
// Whether a zero-window node may try its null move (its evaluation aside).
bool may_try_null_move(const ThreadBlock& block, const SearchFrame& frame);
// The late-move reduction of a served move (0 or negative); counts it in frame.
i32 late_move_reduction(SearchFrame& frame, bool quiet, bool checking, bool passer);

i32 pv_enter(SearchContext& ctx);
i32 pv_resume(SearchContext& ctx, i32 state, i32 score);
i32 zw_enter(SearchContext& ctx);
i32 zw_null_done(SearchContext& ctx, i32 score);
i32 zw_move_done(SearchContext& ctx, i32 score);
i32 zw_research_done(SearchContext& ctx, i32 score);
i32 qs_enter(SearchContext& ctx);
i32 qs_move_done(SearchContext& ctx, i32 score);
i32 probe_etc(int thread, Position& pos, SearchFrame& frame, i32 beta, Move& move);
