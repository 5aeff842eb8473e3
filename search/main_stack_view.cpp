/*
 * Copies thread 0's search frames into main_frame_views so that helper threads can read them while
 * thread 0 searches, with one relaxed store per field. publish_main_frame copies one frame,
 * including its move list only where a helper may split, and then publishes the ply past it.
 * publish_main_stack does the same for every frame of a stack and then publishes the stack's own
 * ply.
 */
#include "search/main_stack_view.h"

MainFrameView main_frame_views[MAX_PLY];
i32 main_view_ply = 0;

// The depth from which a helper splits at a node.
constexpr i32 SPLIT_MIN_DEPTH = 768;

void publish_main_frame(const ThreadBlock& block, int ply) {
    const SearchFrame& f = block.frames[ply];
    MainFrameView& v = main_frame_views[ply];
    relaxed_store(v.saved_key, f.saved_key);
    relaxed_store(v.saved_side, f.saved_side);
    relaxed_store(v.depth, f.depth);
    relaxed_store(v.ext_sum, f.ext_sum);
    relaxed_store(v.qs_checks, f.qs_checks);
    relaxed_store(v.beta, f.beta);
    relaxed_store(v.node_type, f.node_type);
    relaxed_store(v.move_index, f.move_index);
    relaxed_store(v.pick_stage, f.pick_stage);
    relaxed_store(v.best_move, f.best_move);
    relaxed_store(v.move, f.move);
    // A split point is a zero-window node that is past its first move, in the picker's last stage
    // and at depth SPLIT_MIN_DEPTH or more. Its list must also fit in the view's entries.
    const bool split_point = f.node_type == 1 && f.move_index > 0 && f.pick_stage == PICK_REST &&
                             f.depth >= SPLIT_MIN_DEPTH && f.move_count <= MAX_MOVES;
    const int count = split_point ? f.move_count : 0;
    for (int i = 0; i < count; i++) {
        const MoveEntry e = f.moves[i];
        // The move goes in the low 16 bits and the score's raw 16 bits above it, so view_entry
        // gives a score of -5 back as -5.
        relaxed_store(v.entries[i], static_cast<u32>(e.move) | static_cast<u32>(static_cast<u16>(e.score)) << 16);
    }
    relaxed_store(v.move_count, static_cast<i32>(count));
    // Frame ply has just pushed a child, so thread 0 now stands at ply + 1.
    publish_main_ply(ply + 1);
}

void publish_main_stack(const ThreadBlock& block) {
    // The loop is also bounded by MAX_PLY, because the view holds only that many frames.
    for (int j = 0; j < block.ply && j < MAX_PLY; j++) publish_main_frame(block, j);
    publish_main_ply(block.ply);
}
