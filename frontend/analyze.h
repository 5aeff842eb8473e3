// The console command "analyze <time in ms> <file>": searches every position
// of a test file and reports each verdict in "analyze.csv". run_analyze itself
// is declared with the other command handlers (frontend/commands.h).
#pragma once

#include <string>

#include "core/types.h"

// The time per position and the file name of an "analyze" line; false when
// either is missing. The name is the rest of the line after the time and the
// blanks behind it, spaces included.
bool read_analyze_command(const char* line, u64& ms, std::string& file);

// A test line cut into its position (four FEN fields, or six with the
// counters) and the operations behind it.
struct TestLine {
    std::string position;
    std::string operations;
};

// False when the line is neither of the two forms.
bool split_test_line(const char* line, TestLine& out);

enum SolutionKind : int { SOLUTION_NONE = 0, SOLUTION_BEST = 1, SOLUTION_AVOID = 2 };

// What the operations ask of the best move: the last "bm" or "am" wins.
struct Solution {
    SolutionKind kind;
    int count;  // moves read, or -1 when an operand is not a move of the position
    Move moves[MAX_MOVES];
};

// Reads the operations for the side to move of root_position.
void read_solution(const std::string& operations, Solution& out);
// "bm e2e4 d2d4", "bm" alone when no move could be read, "-" without either.
std::string solution_text(const Solution& solution);
// 1 when best answers the solution. time (the moment the best move was found,
// at most ms) becomes ms for an unsolved position.
int judge_solution(const Solution& solution, Move best, u64 ms, u64& time);

// The pv column after a search: the best move, then its continuation as the
// final result line builds it (option "Full PV"); empty without a best move.
std::string result_line_moves();
