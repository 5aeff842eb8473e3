// Checking a registered table against the board's own move generator.
#pragma once

#include "core/types.h"

// Walks every step-th position of the table's file for side (a table
// identifier of platform/tb_format.h) and checks that its score is the best
// of its replies' scores, read from the registered tables. Needs the attack
// tables and engine_side at NO_ENGINE_SIDE (a draw scores 0). Returns the
// number of positions that disagree; checked counts the positions looked at.
u64 check_tb_table(int table, int side, u64 step, u64& checked);
