// Everything the search tells the outside: result lines, the principal
// variation, current line and move, hash fill, the console header and bestmove.
#pragma once

#include <cstddef>

#include "core/types.h"

constexpr int PV_LINE_MAX = 1000;

struct PvLine {
    Move moves[PV_LINE_MAX];
    i32 count;
};

// The last hash fill written; an unchanged fill is not written again.
extern u64 hashfull_last;

// "cp N", or "mate N" in moves (negative when the side to move is mated).
void format_score(i32 score, char* buf, std::size_t size);
void report_pv(int thread, i32 score, i32 multipv, Move move);
// Fills line (count set to 0 by the caller) starting with move; with move 0
// the continuation is found from the tables.
void build_pv(int thread, PvLine& line, Move move);
u64 compute_nps(u64 nodes, u64 ms);
void report_hashfull();
void report_currline(int thread, int force);
void report_currmove(Move move, int index, int force);
void print_search_header();
// Print straight to standard output (a move of 0 as "0000"), with a
// debug-log record when "Debug" is on.
void print_bestmove_ponder(Move best, Move ponder);
void print_bestmove(Move best);
