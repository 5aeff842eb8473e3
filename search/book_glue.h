// What the root driver asks of the book, the learning table and the thread pool.
#pragma once

#include "board/types.h"
#include "book/learning.h"

Move choose_book_move(MoveEntry* moves, i32& count, i32 verbose);
void resize_thread_pool();
