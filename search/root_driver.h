// The root driver: one whole search on the main thread, iterative deepening
// with an aspiration window, and the root's helpers.
#pragma once

#include "board/position.h"
#include "core/types.h"

// Runs one search synchronously; search_state, go_flags, the limits,
// engine_side and search_start are set by the caller. Leaves search_state idle.
void start_search();
void record_best(Move move, Move ponder, i32 score);
Move find_quick_move(i32 timed);
Move choose_ponder_move(Move best);
// The book's choice among moves (count of them, legal in thread 0's position;
// room for MAX_MOVES entries) in the order of the list the PV store holds for
// the position. The chosen move, or the list the choice reduced, is left in
// the PV store for the search. verbose prints the selection.
Move choose_book_move_with_pv_store(MoveEntry* moves, i32& count, int verbose);
int allows_repetition(Position& pos, Move move);
void shift_killers();
void clear_killers(int thread);
void score_moves(int thread, const Position& pos, MoveEntry* list, int count);

// The root moves "searchmoves" allows for the coming search, ordered, or a
// count of -1 when every legal move is searched. Kept apart from the PV store
// so that no later search finds the restriction; the root driver reads it and
// sets the count back to -1.
extern MoveEntry root_restrict_list[MAX_MOVES];
extern i32 root_restrict_count;
