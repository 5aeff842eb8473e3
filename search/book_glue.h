// What the root driver asks of the book and the learning table.
#pragma once

#include "board/types.h"
#include "book/book_choice.h"
#include "book/learning.h"
