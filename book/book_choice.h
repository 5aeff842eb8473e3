// Choosing a book move among the legal moves of a position.
#pragma once

#include "board/position.h"
#include "core/types.h"

// moves: the legal moves of pos (count of them; room for MAX_MOVES entries).
// Returns the book move to play, or 0. stored: the list the caller keeps for
// the position in the order it has (stored_count entries), or nullptr for
// none; it contributes its order, not its moves: only moves of the given list
// are ever judged. With no move to choose, the avoided book moves are taken
// out of the list and count is lowered. kept: how many leading entries of
// moves the caller is to keep for the search (the chosen move, or the reduced
// list), 0 for none. verbose prints the selection.
Move choose_book_move(const Position& pos, MoveEntry* moves, i32& count, const MoveEntry* stored, i32 stored_count,
                      int verbose, i32& kept);
