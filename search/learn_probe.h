// The search's view of the learning table: a learned result of a position.
#pragma once

#include "board/types.h"

// True with the stored score when the table holds key with at least depth.
bool probe_learning(u64 key, i32 depth, i32& score);
