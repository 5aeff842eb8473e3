// Evaluation speed: evaluations per second over a fixed list of positions.
#pragma once

// Needs the start-up tables built (board, evaluation, options). Leaves the
// game position, the search state and the weights as it found them, apart from
// pawn-hash entries.
void bench_eval_speed();
