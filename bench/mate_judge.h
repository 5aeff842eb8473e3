// The mate judge ("tarn_bench judge"): the engine plays games of KQK, KRK and
// KPK against itself over UCI, and every "score mate" line of its searches is
// checked against distance-to-mate tables generated for the run. For
// bench_main.cpp.
#pragma once

// args are the words after "judge": [GAMES] [SEED] [ENGINE], by default 480
// games, seed 1 and the "tarn" beside self (the benchmark's argv[0]). Prints
// a line for every mate claim shorter than the tables' mate and for every
// fault of the engine, then the summary line. Needs the benchmark's start-up
// (attack tables and keys). Returns 0 when there was no short claim and no
// fault, else 1.
int run_mate_judge(const char* self, int count, char** args);
