// What the root driver asks of the book, the learning table and the thread pool.
#pragma once

#include "board/types.h"
#include "book/book_choice.h"
#include "book/learning.h"

void resize_thread_pool();
