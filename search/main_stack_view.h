// What helper threads read of thread 0's stack: a copy of the fields their
// walk needs, which thread 0 keeps up to date at its pushes and pops while
// helpers exist. Every field moves through relaxed atomic accesses; a helper
// checks afterwards (key, side, ply, the taken mark) whether what it read
// still holds. Thread 0's own frames stay plain, so its search costs the same.
#pragma once

#include "core/types.h"
#include "core/relaxed.h"
#include "search/thread_block.h"

struct MainFrameView {
    u64 saved_key;
    i32 saved_side;
    i32 depth;
    i32 ext_sum;
    i32 qs_checks;
    i32 beta;
    i32 node_type;
    i32 move_index;
    i32 pick_stage;
    i32 move_count;  // entries copied below; 0 while the frame is no split point
    u16 move;
    u16 best_move;
    u32 entries[MAX_MOVES];  // the frame's list, each MoveEntry as one word
};

extern MainFrameView main_frame_views[MAX_PLY];
// Thread 0's ply as of its last push or pop.
extern i32 main_view_ply;

// Frame ply of thread 0 has just pushed a child. The list is copied only
// where a helper may split: a zero-window node past its first move in the
// picker's last stage, with at least three plies left.
void publish_main_frame(const ThreadBlock& block, int ply);
inline void publish_main_ply(int ply) { relaxed_store(main_view_ply, static_cast<i32>(ply)); }
// Publishes frames 0..ply - 1 and the ply of a stack built outside a search.
void publish_main_stack(const ThreadBlock& block);

inline MoveEntry view_entry(const MainFrameView& view, int index) {
    const u32 word = relaxed_load(view.entries[index]);
    return MoveEntry{static_cast<u16>(word & 0xFFFF), static_cast<i16>(static_cast<u16>(word >> 16))};
}
