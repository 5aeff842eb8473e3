// The learning table and its file "learn.lrn": the depth and score of earlier
// root searches, kept across runs.
#pragma once

#include <cstddef>

#include "core/types.h"

// One remembered root position; key 0 marks an empty entry.
struct LearnEntry {
    u64 key;       // Position.key of the searched root
    i32 depth;     // depth reached, in 1/256 ply
    i32 score;     // best score, from the side to move's view
    u32 age;       // learn_generation of the run that stored it
    u32 reserved;  // kept as read from the file
};
static_assert(sizeof(LearnEntry) == 24);
static_assert(offsetof(LearnEntry, key) == 0 && offsetof(LearnEntry, depth) == 8 &&
              offsetof(LearnEntry, score) == 12 && offsetof(LearnEntry, age) == 16 &&
              offsetof(LearnEntry, reserved) == 20);

constexpr int LEARN_ENTRIES = 48000;
constexpr std::size_t LEARN_RECORD_BYTES = 24;
constexpr std::size_t LEARN_FILE_BYTES = LEARN_ENTRIES * LEARN_RECORD_BYTES;

// What a root search stores, and so all a file may hold: whole plies from one
// to the deepest iteration ("Max depth" tops at 100), and a score no larger
// than mate in one either way. Empty entries hold depth 0 and score 0.
constexpr i32 LEARN_DEPTH_UNIT = 256;
constexpr i32 LEARN_MAX_DEPTH = 100 * LEARN_DEPTH_UNIT;
constexpr i32 LEARN_MAX_SCORE = 31999;

extern LearnEntry learn_table[LEARN_ENTRIES];
// The age given to this run's stores; 0 until load_learning has run.
extern u32 learn_generation;

// Reads "learn.lrn" (creating it empty when missing) and rebases the ages. A
// record with a depth or score that no search stores is left out: its entry
// stays empty, as if the file ended there for it.
void load_learning();
// Keeps a root search's result: updates the position's entry when the new
// depth is at least the stored one, else takes the oldest, shallowest entry.
void store_learning(u64 key, i32 depth, i32 score);
// Writes the table back to "learn.lrn" when option "Learning" is on.
void save_learning();
// The first entry for key with a stored depth of at least depth: its score
// goes to *score and the result is true.
bool probe_learning(u64 key, i32 depth, i32* score);
