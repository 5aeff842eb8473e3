// One search thread's working memory: killers, its own position, the move-list
// arena and the frame stack; and the pool's slots that hold the blocks.
#pragma once

#include <atomic>

#include "board/position.h"
#include "core/types.h"

constexpr i32 SCORE_MATE = 32000;
constexpr i32 SCORE_ILLEGAL = 32767;
constexpr i32 SCORE_NONE = -32768;
constexpr i32 ONE_PLY = 256;
constexpr int MAX_PLY = 100;
// Frames 0..MAX_PLY - 1 are nodes; frame MAX_PLY is the scratch frame of the
// ply-limit step, so no child ever writes past the stack.
constexpr int FRAME_COUNT = MAX_PLY + 1;

enum FrameState : i32 {
    FRAME_EXIT = 0,
    FRAME_HELPER_JOIN,
    FRAME_HELPER_SPLIT_DONE,
    FRAME_PV_ENTER,
    FRAME_PV_QS_DONE,
    FRAME_PV_FIRST_DONE,
    FRAME_PV_MULTIPV_DONE,
    FRAME_PV_MULTIPV_RESEARCH_DONE,
    FRAME_PV_SCOUT_DONE,
    FRAME_PV_RESEARCH_DONE,
    FRAME_ZW_ENTER,
    FRAME_ZW_NULL_DONE,
    FRAME_ZW_MOVE_DONE,
    FRAME_ZW_RESEARCH_DONE,
    FRAME_QS_ENTER,
    FRAME_QS_MOVE_DONE,
};

enum PickStage : i32 { PICK_START = 0, PICK_CAPTURES = 1, PICK_KILLERS = 2, PICK_REST = 3 };

struct SearchFrame {
    // The undo block, copied in and out as one piece.
    u64 saved_key;
    u64 saved_pawn_key;
    i32 saved_ep_square;
    i32 saved_castling;
    i32 saved_side;
    i32 saved_fifty;
    u64 passers[2];
    u64 start_nodes;
    MoveEntry* moves;
    i32 full_depth;
    i32 depth;
    i32 ext_sum;
    i32 qs_checks;
    i32 alpha;
    i32 beta;
    i32 node_type;
    i32 state;
    i32 pv_slot;
    i32 move_count;
    i32 best;
    i32 captured;
    i32 move_index;
    i32 static_eval;
    i32 approx_eval;  // the node's own approximation once known, else SCORE_NONE
    i32 futile;
    i32 pick_stage;
    i32 pick_end;
    i32 ext;
    i32 reductions;
    u16 move;
    u16 threat;
    u16 best_move;
    u8 in_check;
    u8 score_shift;
    // PV nodes: alpha as the current pass began, which decides the end store.
    i32 pass_alpha;
};

static_assert(offsetof(SearchFrame, saved_pawn_key) - offsetof(SearchFrame, saved_key) == offsetof(UndoBlock, pawn_key));
static_assert(offsetof(SearchFrame, saved_fifty) - offsetof(SearchFrame, saved_key) == offsetof(UndoBlock, fifty));

// Worst case of one frame's list: a full list (or the reservation of an
// ungenerated one) plus the gap of the placement rule.
constexpr std::size_t FRAME_LIST_BYTES = MAX_MOVES * sizeof(MoveEntry) + 256;
// Every frame at its worst, plus the root's own gap and one full list that the
// PV store may copy into the deepest frame.
constexpr std::size_t MOVE_ARENA_BYTES = FRAME_COUNT * FRAME_LIST_BYTES + 2 * FRAME_LIST_BYTES;

struct ThreadBlock {
    u16 killers[MAX_PLY][2];
    Position pos;
    alignas(64) MoveEntry move_arena[MOVE_ARENA_BYTES / sizeof(MoveEntry)];
    i32 ply;
    SearchFrame frames[FRAME_COUNT];
    u64 split_moves;  // moves a helper searched for thread 0's nodes
};

struct PlatformThread;

struct ThreadSlot {
    PlatformThread* handle;  // the helper's thread; null for thread 0
    ThreadBlock* block;
    // Set by the pool to end the helper; the helper polls it in its join state.
    std::atomic<u8> quit;
    // 1 while the helper waits in its join state and touches nothing shared.
    std::atomic<u8> parked;
};

constexpr int MAX_THREADS = 16;
extern ThreadSlot thread_slots[MAX_THREADS];
extern i32 thread_count;

// A zeroed block from the heap, or null; released with std::free.
ThreadBlock* alloc_thread_block();

inline ThreadBlock& thread_block(int thread) { return *thread_slots[thread].block; }
inline Position& thread_position(int thread) { return thread_slots[thread].block->pos; }
