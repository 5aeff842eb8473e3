// Endgame tablebase probes for the search, and the option callbacks that set
// up the kit (platform/tb_kit.h).
#pragma once

#include "board/position.h"

// The tablebase score of pos for the side to move, seen from a node at ply:
// 1 with score set when a table answers, 0 otherwise. Only thread 0 probes.
// A win or a loss lies beyond +-30000 and counts as a mate score.
int probe_tb(int thread, const Position& pos, i32 ply, i32& score);

// Callback of "NalimovPath": registers the tables of the listed directories.
// Returns the most pieces of a table found (0: none).
int set_tb_path();
// Callback of "NalimovCache": replaces the kit's block cache. Returns 0 when
// no cache could be set up.
int set_tb_cache();
