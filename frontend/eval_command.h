// The "eval" console command: the evaluation of the game position term by term.
#pragma once

// One two-column row: both values and their difference.
void print_eval_row(int white, int black);
