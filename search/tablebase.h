// Glue to the endgame tablebase kit.
#pragma once

#include "board/position.h"

void set_tb_path();
void set_tb_cache();
// 1 with score set when the tables know the position (thread 0 only).
int probe_tb(int thread, const Position& pos, int ply, i32& score);
