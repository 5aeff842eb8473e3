/*
 * Runs one thread's alpha-beta search as a loop over its frame stack. The top frame's state picks
 * the step that enters or resumes that frame, and a step either pushes a child, stops the search,
 * or returns the frame's score. A returned score pops the frame and reaches the parent's resume
 * step negated. The futility margins, the capping of extensions and thread 0's node counts are
 * also kept here.
 */
#include "search/search.h"

#include "eval/endgame.h"
#include "core/option_values.h"
#include "search/helper_search.h"
#include "search/main_stack_view.h"
#include "search/node_steps.h"
#include "search/result_lines.h"
#include "search/root_state.h"
#include "core/search_state.h"
#include "search/time_control.h"

i32 root_extended = 0;
i32 futility_margins[20];

void build_futility_margins(i32* margins) {
    const i64 x1 = option_value(OPTION_FPRUNE_X1), x2 = option_value(OPTION_FPRUNE_X2);
    // margins[k] = (k-4)^2 * x1 / 100 + x2, smallest at k = 4; with x1 = 100 and x2 = 50, k = 0
    // gives 66 and k = 10 gives 86.
    for (int k = 0; k < 20; k++) margins[k] = static_cast<i32>(i64(k - 4) * (k - 4) * x1 / 100 + x2);
}

void add_extension(SearchFrame& frame, i32 amount) {
    // The grant is capped by what the budget still leaves this path; e.g. a budget of 512, an
    // ext_sum of 400 and an amount of 256 give 112.
    const i32 room = relaxed_load(extension_budget) - frame.ext_sum;
    const i32 granted = amount < room ? amount : room;
    frame.depth += granted;
    frame.ext_sum += granted;
}

void extend_for_replies(SearchFrame& frame, int replies) {
    // One reply adds 192, two add 128 and three add 64; more than three adds nothing.
    if (replies == 0) add_extension(frame, 0);
    else if (replies <= 3) add_extension(frame, 256 - 64 * replies);
}

bool is_draw_position(const Position& pos) { return count_repetitions(pos, pos.key) >= 1 || is_known_draw(pos); }

bool count_node_and_test_stop(SearchContext& ctx, bool quiescence) {
    // Only thread 0 counts, so node_count and qnode_count hold thread 0's nodes alone.
    if (ctx.thread == 0) {
        node_count++;
        if (quiescence) qnode_count++;
    }
    return check_stop(ctx.thread) != 0;
}

void report_child_push(SearchContext& ctx) {
    ThreadBlock& block = *ctx.block;
    if (ctx.publish) publish_main_frame(block, block.ply - 1);
    // Helpers print nothing.
    if (option_value(OPTION_SHOW_CURRLINE) && ctx.thread == 0) report_currline(ctx.thread, 1);
}

i32 search(int thread) {
    i32 helper_margins[20];
    // Helpers fill a local array, so only thread 0 writes the global margins.
    i32* margins = thread == 0 ? futility_margins : helper_margins;
    build_futility_margins(margins);
    SearchContext ctx{thread, thread_slots[thread].block, margins, thread == 0 && thread_count > 1};
    ThreadBlock& block = *ctx.block;
    i32 last = 0;
    HelperWalk walk{0, 0};
    if (ctx.publish) publish_main_ply(block.ply);
    for (;;) {
        const int ply = block.ply;
        // The root frame has popped: ply goes back to 0 for the next search, and the root's score
        // is returned.
        if (ply < 0) {
            block.ply = 0;
            return last;
        }
        SearchFrame& frame = block.frames[ply];
        const i32 state = frame.state;
        i32 step;
        switch (state) {
            case FRAME_PV_ENTER: step = pv_enter(ctx); break;
            case FRAME_PV_QS_DONE:
            case FRAME_PV_FIRST_DONE:
            case FRAME_PV_MULTIPV_DONE:
            case FRAME_PV_MULTIPV_RESEARCH_DONE:
            case FRAME_PV_SCOUT_DONE:
            // Resume steps get the popped child's score negated into this frame's point of view.
            case FRAME_PV_RESEARCH_DONE: step = pv_resume(ctx, state, -last); break;
            case FRAME_ZW_ENTER: step = zw_enter(ctx); break;
            case FRAME_ZW_NULL_DONE: step = zw_null_done(ctx, -last); break;
            case FRAME_ZW_MOVE_DONE: step = zw_move_done(ctx, -last); break;
            case FRAME_ZW_RESEARCH_DONE: step = zw_research_done(ctx, -last); break;
            case FRAME_QS_ENTER: step = qs_enter(ctx); break;
            case FRAME_QS_MOVE_DONE: step = qs_move_done(ctx, -last); break;
            case FRAME_HELPER_JOIN:
            case FRAME_HELPER_SPLIT_DONE:
                step = state == FRAME_HELPER_JOIN ? helper_join(ctx, walk) : helper_split_done(ctx, walk);
                if (step == STEP_HELPER_WAIT) continue;
                if (step == STEP_HELPER_QUIT) return 0;
                break;
            default: return last;  // FRAME_EXIT
        }
        if (step == STEP_PUSHED) continue;
        if (step == STEP_STOPPED) return 0;
        // Pop: the frame keeps its contents for the parent to read.
        last = step;
        block.ply--;
        if (ctx.publish) publish_main_ply(block.ply);
    }
}
