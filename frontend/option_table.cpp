/*
 * Holds the fixed definition of every engine option and copies them into the shared option_table.
 * fill_option_records resets each record, copies its definition's fields into it, then sets the
 * upper bound of Threads from get_max_threads. The two registration entry points differ only in
 * the choices of Personality: register_options gathers the personality list first and sets the
 * choices from it, while register_options_unlisted offers the single choice main.
 */
#include "frontend/option_table.h"

#include "book/book_file.h"
#include "eval/tables.h"
#include "platform/debug_log.h"
#include "frontend/options.h"
#include "frontend/personality.h"
#include "search/hash.h"
#include "search/tablebase.h"

namespace {

// One option's fixed description, in the field order the table entries use; fill_option_records
// copies it field by field into an OptionRecord.
struct OptionDefinition {
    const char* name;
    // GROUP_UCI, GROUP_HIDDEN or GROUP_PERSONALITY in the table.
    i32 group;
    // OPT_SPIN, OPT_CHECK, OPT_COMBO, OPT_BUTTON or OPT_STRING in the table.
    i32 type;
    // The starting number for spin and check options; every other row gives 0.
    i64 default_value;
    // The starting text for string and combo options, null for every other row.
    const char* default_text;
    // Lower bound of a spin; Contempt is the only row with a negative bound, -100.
    i64 min;
    // Combo choices as a run of "var" items; null leaves the record's own default in place.
    const char* choices;
    // Upper bound of a spin; string rows carry STRING_MAX here and the other types 0.
    i32 max;
    // Handler the record carries for changes, or null; the five piece-value rows from Knight to
    // Bishop Pair share apply_piece_values.
    void (*on_change)();
};

// The max value given to every string option.
constexpr i32 STRING_MAX = 256;
// Default text of UCI_EngineAbout, joined at compile time from literals and the TARN_VERSION
// macro.
const char ENGINE_ABOUT[] = "Tarn " TARN_VERSION ", a UCI chess engine by Anselm Ruvik and Ivor Brannock";

// "Threads" and the choices of "Personality" are filled in at registration.
const OptionDefinition option_definitions[OPTION_COUNT] = {
    {"Hash", GROUP_UCI, OPT_SPIN, 128, nullptr, 1, nullptr, 2048, set_hash_size},
    {"Hashfull", GROUP_UCI, OPT_COMBO, 0, "None", 0, "var None var Main var Pawn var PV", 0, select_hashfull},
    {"Clear Hash", GROUP_UCI, OPT_BUTTON, 0, nullptr, 0, nullptr, 0, clear_hash},
    {"Threads", GROUP_UCI, OPT_SPIN, 1, nullptr, 1, nullptr, 1, nullptr},
    {"NalimovPath", GROUP_UCI, OPT_STRING, 0, "C:\\EGTB\\", 0, nullptr, STRING_MAX, [] { set_tb_path(); }},
    {"NalimovCache", GROUP_UCI, OPT_SPIN, 1, nullptr, 1, nullptr, 1024, [] { set_tb_cache(); }},
    {"OwnBook", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"TournamentBook", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"OwnBookPath", GROUP_UCI, OPT_STRING, 0, "Book.obk", 0, nullptr, STRING_MAX, load_book},
    {"Bookmove Info", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Learning", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Debug", GROUP_HIDDEN, OPT_CHECK, 0, nullptr, 0, nullptr, 0, switch_debug_log},
    {"Buffer", GROUP_UCI, OPT_SPIN, 300, nullptr, 0, nullptr, 1000000, nullptr},
    {"MultiPV", GROUP_UCI, OPT_SPIN, 1, nullptr, 1, nullptr, 256, nullptr},
    {"Full PV", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"UCI_ShowCurrLine", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"UCI_EngineAbout", GROUP_UCI, OPT_STRING, 0, ENGINE_ABOUT, 0, nullptr, STRING_MAX, nullptr},
    {"Nullmove", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Quick Repetition", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"Swindle Mode", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"Ponder", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Simple Move", GROUP_UCI, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Process Time", GROUP_UCI, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"Nalimov", GROUP_PERSONALITY, OPT_CHECK, 1, nullptr, 0, nullptr, 0, nullptr},
    {"Blindness (Book)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"UCI_AnalyseMode", GROUP_PERSONALITY, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"Blocker", GROUP_PERSONALITY, OPT_CHECK, 0, nullptr, 0, nullptr, 0, nullptr},
    {"Aggression", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 500, nullptr},
    {"Caution", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 500, nullptr},
    {"Activity", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 500, nullptr},
    {"Restraint", GROUP_PERSONALITY, OPT_SPIN, 120, nullptr, 0, nullptr, 500, nullptr},
    {"Passers", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 500, nullptr},
    {"Pawn structure", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 500, nullptr},
    {"Contempt", GROUP_PERSONALITY, OPT_SPIN, 10, nullptr, -100, nullptr, 100, nullptr},
    {"Knight", GROUP_PERSONALITY, OPT_SPIN, 325, nullptr, 0, nullptr, 600, apply_piece_values},
    {"Bishop", GROUP_PERSONALITY, OPT_SPIN, 335, nullptr, 0, nullptr, 600, apply_piece_values},
    {"Rook", GROUP_PERSONALITY, OPT_SPIN, 500, nullptr, 0, nullptr, 1200, apply_piece_values},
    {"Queen", GROUP_PERSONALITY, OPT_SPIN, 975, nullptr, 0, nullptr, 1800, apply_piece_values},
    {"Bishop Pair", GROUP_PERSONALITY, OPT_SPIN, 30, nullptr, 0, nullptr, 1800, apply_piece_values},
    {"Blur", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Blindness (Main line)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Blindness (Candidates)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Blindness (Quiescence)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Time handicap", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 100, nullptr},
    {"Bad depth", GROUP_PERSONALITY, OPT_SPIN, 3, nullptr, 0, nullptr, 100, nullptr},
    {"Max depth", GROUP_PERSONALITY, OPT_SPIN, 100, nullptr, 0, nullptr, 100, nullptr},
    {"NPS", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 2147483647, nullptr},
    {"Blindness 2 (Main line)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 65535, nullptr},
    {"Blindness 2 (Candidates)", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 65535, nullptr},
    {"King play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Queen play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Rook play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Bishop play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Knight play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"Pawn play", GROUP_PERSONALITY, OPT_SPIN, 0, nullptr, 0, nullptr, 100, nullptr},
    {"eLMR_mind", GROUP_UCI, OPT_SPIN, 4, nullptr, 0, nullptr, 100, nullptr},
    {"eLMR_depth", GROUP_UCI, OPT_SPIN, 5, nullptr, 0, nullptr, 100, nullptr},
    {"eLMR_extend_fact", GROUP_UCI, OPT_SPIN, 1024, nullptr, 0, nullptr, 1024, nullptr},
    {"eLMR_extend_static", GROUP_UCI, OPT_SPIN, 4, nullptr, 0, nullptr, 100, nullptr},
    {"eFPRUNE_x1", GROUP_UCI, OPT_SPIN, 172, nullptr, 0, nullptr, 1024, nullptr},
    {"eFPRUNE_x2", GROUP_UCI, OPT_SPIN, 103, nullptr, 0, nullptr, 1024, nullptr},
    {"eKS_x1", GROUP_UCI, OPT_SPIN, 160, nullptr, 0, nullptr, 1024, nullptr},
    {"eKS_x2", GROUP_UCI, OPT_SPIN, 7, nullptr, 0, nullptr, 1024, nullptr},
    {"eKS_x3", GROUP_UCI, OPT_SPIN, 7, nullptr, 0, nullptr, 1024, nullptr},
    {"eLAZY_MARGIN", GROUP_UCI, OPT_SPIN, 300, nullptr, 0, nullptr, 1024, nullptr},
    {"eNULL_x1", GROUP_UCI, OPT_SPIN, 24, nullptr, 0, nullptr, 1024, nullptr},
    {"eNULL_x2", GROUP_UCI, OPT_SPIN, 4, nullptr, 0, nullptr, 1024, nullptr},
    {"Personality", GROUP_UCI, OPT_COMBO, 0, "main", 0, nullptr, 0, apply_personality},
    {"Inifilepath", GROUP_UCI, OPT_STRING, 0, "default.ini", 0, nullptr, STRING_MAX, load_inifile},
};

// Every record from its definition; the caller fills in the choices of "Personality".
void fill_option_records() {
    // Walks the definitions by index, so option_table[i] mirrors option_definitions[i] and an
    // OPTION_ constant such as OPTION_THREADS picks the same option in both.
    for (int i = 0; i < OPTION_COUNT; i++) {
        const OptionDefinition& s = option_definitions[i];
        OptionRecord& r = option_table[i];
        // Resetting first drops anything an earlier registration left, so a repeated call starts
        // from the same records.
        r = OptionRecord{};
        r.name = s.name;
        r.group = s.group;
        r.type = s.type;
        r.default_value = s.default_value;
        r.default_text = s.default_text;
        r.min = s.min;
        // Only a definition with choices overwrites them; the other records keep what an empty
        // OptionRecord holds.
        if (s.choices) r.choices = s.choices;
        r.max = s.max;
        r.on_change = s.on_change;
    }
    // The Threads definition says 1 to 1; here default and minimum stay 1 and the maximum becomes
    // what get_max_threads returns, so a result of 8 gives a range of 1 to 8.
    OptionRecord& threads = option_table[OPTION_THREADS];
    threads.default_value = threads.min = 1;
    threads.max = get_max_threads();
}

}  // namespace

// The personality list is gathered before the records are filled, so it is ready when
// Personality's choices are set from personality_list, replacing the null its definition carries.
void register_options() {
    list_personalities();
    fill_option_records();
    option_table[OPTION_PERSONALITY].choices = personality_list;
}

// The same records without gathering personalities: the only choice offered is main, which is also
// the definition's default text.
void register_options_unlisted() {
    fill_option_records();
    option_table[OPTION_PERSONALITY].choices = "var main";
}
