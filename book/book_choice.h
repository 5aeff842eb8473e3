// Choosing a book move among the legal moves of thread 0's position.
#pragma once

#include "core/types.h"

// moves: the legal moves (count of them; room for MAX_MOVES entries, since a
// list of the PV store may be copied in). Returns the book move to play, or 0.
// Only moves of the given list are ever judged: a list stored for the position
// contributes its order, not its moves. With no move to choose, the avoided
// book moves are taken out of the list and count is lowered. The chosen move,
// or the reduced list, is left in the PV store for the search. verbose prints
// the selection.
Move choose_book_move(MoveEntry* moves, i32& count, int verbose);
