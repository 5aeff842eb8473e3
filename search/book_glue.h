// What the root driver asks of the book, the learning table and the thread pool.
#pragma once

#include "board/types.h"

Move choose_book_move(MoveEntry* moves, i32& count, i32 verbose);
void store_learning(u64 key, i32 depth, i32 score);
void resize_thread_pool();
