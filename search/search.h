// The alpha-beta search of one thread, run as a resumable state machine over
// the thread's frame stack: it never recurses and never allocates.
#pragma once

#include "core/types.h"
#include "search/thread_block.h"

// Runs the stack of thread from its top frame until it is empty; returns the
// score of the frame at ply 0, or 0 at once when the search is stopped.
i32 search(int thread);

void extend_for_replies(SearchFrame& frame, int replies);
void add_extension(SearchFrame& frame, i32 amount);

// Set once the root in check has taken its check extension in this search.
extern i32 root_extended;

// Margins of futility pruning by remaining depth in quarter plies: thread
// 0's; each helper builds its own.
extern i32 futility_margins[20];
void build_futility_margins(i32* margins = futility_margins);

// One step of the zero-window picker: 1 with the next move in frame.move,
// 0 when none is left.
int next_move(int thread, Position& pos, SearchFrame& frame, const i32* margins);
void update_killers(int thread, const Position& pos, Move move, int ply);
void history_penalty(Move move);
void history_bonus(Move move);
