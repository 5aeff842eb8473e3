// Making the endgame table files by retrograde analysis (distance to mate).
#pragma once

#include "core/types.h"

// Generates the tables named (such as "KQK" or "KRKN", as in the catalogue of
// tb_format.h; every table when count is 0) together with every table they
// fall into by a capture or a promotion, and writes both sides' files of each
// into directory. Uses up to threads worker threads; with verbose, prints a
// line per table. Needs the attack tables (init_bitboards, init_magics).
// Returns false, after a message, on an unknown name or a failed write.
bool tb_generate(const char* directory, const char* const* names, int count, int threads, bool verbose);
