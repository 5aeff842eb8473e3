// The option values every floor reads: the 69 records in fixed order, their
// indices and option_value. The table's names, limits and callbacks are
// filled by the front end (frontend/options.h).
#pragma once

#include <string>

#include "core/types.h"

// These values are stored in OptionRecord's plain i32 fields group and type.
enum OptionGroup : i32 { GROUP_UCI = 1, GROUP_PERSONALITY = 2, GROUP_HIDDEN = 3 };
enum OptionType : i32 { OPT_SPIN = 0, OPT_CHECK = 1, OPT_STRING = 2, OPT_COMBO = 3, OPT_BUTTON = 4 };

// Each enumerator is the position of its record in option_table, so inserting or moving one shifts
// every later index; the records must be filled in this same order.
enum OptionIndex : int {
    OPTION_HASH = 0,
    OPTION_HASHFULL,
    OPTION_CLEAR_HASH,
    OPTION_THREADS,
    OPTION_NALIMOV_PATH,
    OPTION_NALIMOV_CACHE,
    OPTION_OWN_BOOK,
    OPTION_TOURNAMENT_BOOK,
    OPTION_OWN_BOOK_PATH,
    OPTION_BOOKMOVE_INFO,
    OPTION_LEARNING,
    OPTION_DEBUG,
    OPTION_BUFFER,
    OPTION_MULTIPV,
    OPTION_FULL_PV,
    OPTION_SHOW_CURRLINE,
    OPTION_ENGINE_ABOUT,
    OPTION_NULLMOVE,
    OPTION_QUICK_REPETITION,
    OPTION_SWINDLE_MODE,
    OPTION_PONDER,
    OPTION_SIMPLE_MOVE,
    OPTION_PROCESS_TIME,
    OPTION_NALIMOV,
    OPTION_BLINDNESS_BOOK,
    OPTION_ANALYSE_MODE,
    OPTION_BLOCKER,
    OPTION_AGGRESSION,
    OPTION_CAUTION,
    OPTION_ACTIVITY,
    OPTION_RESTRAINT,
    OPTION_PASSERS,
    OPTION_PAWN_STRUCTURE,
    OPTION_CONTEMPT,
    OPTION_KNIGHT,
    OPTION_BISHOP,
    OPTION_ROOK,
    OPTION_QUEEN,
    OPTION_BISHOP_PAIR,
    OPTION_BLUR,
    OPTION_BLINDNESS_MAIN_LINE,
    OPTION_BLINDNESS_CANDIDATES,
    OPTION_BLINDNESS_QUIESCENCE,
    OPTION_TIME_HANDICAP,
    OPTION_BAD_DEPTH,
    OPTION_MAX_DEPTH,
    OPTION_NPS,
    OPTION_BLINDNESS2_MAIN_LINE,
    OPTION_BLINDNESS2_CANDIDATES,
    OPTION_KING_PLAY,
    OPTION_QUEEN_PLAY,
    OPTION_ROOK_PLAY,
    OPTION_BISHOP_PLAY,
    OPTION_KNIGHT_PLAY,
    OPTION_PAWN_PLAY,
    OPTION_LMR_MIND,
    OPTION_LMR_DEPTH,
    OPTION_LMR_EXTEND_FACT,
    OPTION_LMR_EXTEND_STATIC,
    OPTION_FPRUNE_X1,
    OPTION_FPRUNE_X2,
    OPTION_KS_X1,
    OPTION_KS_X2,
    OPTION_KS_X3,
    OPTION_LAZY_MARGIN,
    OPTION_NULL_X1,
    OPTION_NULL_X2,
    OPTION_PERSONALITY,
    OPTION_INIFILEPATH,
    OPTION_COUNT
};
// Adding or removing an enumerator without changing this count stops the build.
static_assert(OPTION_COUNT == 69);

// Spin and check options keep their value in current; string and combo options keep theirs in
// current_text.
struct OptionRecord {
    const char* name;
    i64 current;               // spin and check values
    std::string current_text;  // string and combo values (owned)
    i32 group;
    i32 type;
    i64 default_value;
    const char* default_text;
    i64 min;
    std::string choices;  // combo: the "var ..." list
    i32 max;
    void (*on_change)();
};

extern OptionRecord option_table[OPTION_COUNT];

// No range check: index must be below OPTION_COUNT. For string and combo options this returns
// current, not the text.
inline i64 option_value(int index) { return option_table[index].current; }
// A reference into the table, so it reflects the record's current text each time it is read.
inline const std::string& option_text(int index) { return option_table[index].current_text; }
