/*
 * Checks the option table and the setoption parser. The tests cover each record's name, group,
 * type, default and bounds, the UCI listing, and how setoption lines match names and become stored
 * numbers or text. They also cover combo selection, the reset of one group to its defaults and the
 * callbacks this runs. FrontEndTest resets the front end before and after every test, and
 * SetoptionLines resets it again for each case. Record callbacks are replaced with counters or
 * recorders that write to file-level variables, so a test can see how often, and in what order,
 * the table runs them.
 */
#include <gtest/gtest.h>

#include "tests/frontend/front_support.h"

namespace {

using OptionsTest = FrontEndTest;

// Counts how often a record's callback ran; SetoptionLines zeroes it before each line under test.
int callback_runs = 0;
void count_callback() { callback_runs++; }

// The table is read straight after reset_front_end, so each record's current value is expected to
// equal its default.
TEST_F(OptionsTest, TableHoldsEveryRecordInItsPlace) {
    struct {
        int index;
        const char* name;
        i32 group;
        i32 type;
        i64 def;
        i64 min;
        i32 max;
    } cases[] = {
        {OPTION_HASH, "Hash", GROUP_UCI, OPT_SPIN, 128, 1, 2048},
        {OPTION_THREADS, "Threads", GROUP_UCI, OPT_SPIN, 1, 1, 1},
        {OPTION_DEBUG, "Debug", GROUP_HIDDEN, OPT_CHECK, 0, 0, 0},
        {OPTION_BUFFER, "Buffer", GROUP_UCI, OPT_SPIN, 300, 0, 1000000},
        {OPTION_PROCESS_TIME, "Process Time", GROUP_UCI, OPT_CHECK, 0, 0, 0},
        {OPTION_NALIMOV, "Nalimov", GROUP_PERSONALITY, OPT_CHECK, 1, 0, 0},
        {OPTION_CONTEMPT, "Contempt", GROUP_PERSONALITY, OPT_SPIN, 10, -100, 100},
        {OPTION_BISHOP_PAIR, "Bishop Pair", GROUP_PERSONALITY, OPT_SPIN, 30, 0, 1800},
        {OPTION_NPS, "NPS", GROUP_PERSONALITY, OPT_SPIN, 0, 0, 2147483647},
        {OPTION_PAWN_PLAY, "Pawn play", GROUP_PERSONALITY, OPT_SPIN, 0, 0, 100},
        {OPTION_LMR_EXTEND_FACT, "eLMR_extend_fact", GROUP_UCI, OPT_SPIN, 1024, 0, 1024},
        {OPTION_NULL_X2, "eNULL_x2", GROUP_UCI, OPT_SPIN, 4, 0, 1024},
    };
    for (const auto& c : cases) {
        const OptionRecord& r = option_table[c.index];
        EXPECT_STREQ(r.name, c.name);
        EXPECT_EQ(r.group, c.group) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.default_value, c.def) << c.name;
        EXPECT_EQ(r.current, c.def) << c.name;
        EXPECT_EQ(r.min, c.min) << c.name;
        EXPECT_EQ(r.max, c.max) << c.name;
    }
    // String and combo options keep text, read through option_text rather than the numeric fields.
    EXPECT_EQ(option_text(OPTION_PERSONALITY), "main");
    EXPECT_EQ(option_text(OPTION_INIFILEPATH), "default.ini");
    EXPECT_EQ(option_text(OPTION_NALIMOV_PATH), "C:\\EGTB\\");
    EXPECT_EQ(option_text(OPTION_HASHFULL), "None");

    // Counts the records in each group over the whole table; the array covers group indices 0 to
    // 3.
    int per_group[4] = {0, 0, 0, 0};
    for (const OptionRecord& r : option_table) per_group[r.group]++;
    // The 36 UCI records match the 36 lines print_options gives in the next test.
    EXPECT_EQ(per_group[GROUP_UCI], 36);
    EXPECT_EQ(per_group[GROUP_PERSONALITY], 32);
    EXPECT_EQ(per_group[GROUP_HIDDEN], 1);
}

// Exactly the 36 lines below are expected, in this order; hidden and personality options such as
// Debug or Contempt do not appear.
TEST_F(OptionsTest, PrintOptionsListsTheUciGroupWithDefaults) {
    // Changed values do not show: the listing always gives the defaults.
    capture_stdout([] {
        parse_setoption("setoption name Hash value 64");
        parse_setoption("setoption name OwnBook value false");
        parse_setoption("setoption name NalimovPath value /tb");
        parse_setoption("setoption name Hashfull value PV");
    });
    const char* const expected[] = {
        "option name Hash type spin default 128 min 1 max 2048",
        "option name Hashfull type combo default None var None var Main var Pawn var PV",
        "option name Clear Hash type button",
        "option name Threads type spin default 1 min 1 max 1",
        "option name NalimovPath type string default C:\\EGTB\\",
        "option name NalimovCache type spin default 1 min 1 max 1024",
        "option name OwnBook type check default true",
        "option name TournamentBook type check default false",
        "option name OwnBookPath type string default Book.obk",
        "option name Bookmove Info type check default true",
        "option name Learning type check default true",
        "option name Buffer type spin default 300 min 0 max 1000000",
        "option name MultiPV type spin default 1 min 1 max 256",
        "option name Full PV type check default false",
        "option name UCI_ShowCurrLine type check default false",
        "option name UCI_EngineAbout type string default Tarn " TARN_VERSION
        ", a UCI chess engine by Anselm Ruvik and Ivor Brannock",
        "option name Nullmove type check default true",
        "option name Quick Repetition type check default false",
        "option name Swindle Mode type check default false",
        "option name Ponder type check default true",
        "option name Simple Move type check default true",
        "option name Process Time type check default false",
        "option name eLMR_mind type spin default 4 min 0 max 100",
        "option name eLMR_depth type spin default 5 min 0 max 100",
        "option name eLMR_extend_fact type spin default 1024 min 0 max 1024",
        "option name eLMR_extend_static type spin default 4 min 0 max 100",
        "option name eFPRUNE_x1 type spin default 172 min 0 max 1024",
        "option name eFPRUNE_x2 type spin default 103 min 0 max 1024",
        "option name eKS_x1 type spin default 160 min 0 max 1024",
        "option name eKS_x2 type spin default 7 min 0 max 1024",
        "option name eKS_x3 type spin default 7 min 0 max 1024",
        "option name eLAZY_MARGIN type spin default 300 min 0 max 1024",
        "option name eNULL_x1 type spin default 24 min 0 max 1024",
        "option name eNULL_x2 type spin default 4 min 0 max 1024",
        "option name Personality type combo default main var main",
        "option name Inifilepath type string default default.ini",
    };
    std::vector<std::string> lines = lines_of(capture_stdout(print_options));
    // The count is asserted first, so the line-by-line loop never reads past expected.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i], expected[i]);
}

// Each case starts from the defaults, runs an optional first line, then
// counts the target record's callback runs for the line under test.
TEST_F(OptionsTest, SetoptionLines) {
    // before is a line run first. For example, it sets the same value the line under test sets, so
    // that line changes nothing and runs no callback: Hash 64 twice gives 0 runs.
    struct Case {
        const char* before;
        const char* line;
        int index;
        i64 value;         // spin and check
        const char* text;  // string and combo (nullptr: not checked)
        int runs;
        // message is the exact output expected; it is empty when the line is accepted or silently
        // ignored.
        const char* message;
    } cases[] = {
        {nullptr, "setoption name hash value 64", OPTION_HASH, 64, nullptr, 1, ""},
        {"setoption name Hash value 64", "setoption name hash value 64", OPTION_HASH, 64, nullptr, 0, ""},
        {nullptr, "SETOPTION NAME HASH VALUE 32", OPTION_HASH, 32, nullptr, 1, ""},
        {nullptr, "setoption name Hash value 0", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Value Out of Bound!\n"},
        {nullptr, "setoption name Hash value 4096", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Value Out of Bound!\n"},
        {nullptr, "setoption name Hash value   256xyz", OPTION_HASH, 256, nullptr, 1, ""},
        {nullptr, "setoption name Buffer value fast", OPTION_BUFFER, 0, nullptr, 1, ""},
        {nullptr, "setoption name NPS value 99999999999999999999", OPTION_NPS, 2147483647, nullptr, 1, ""},
        {nullptr, "setoption name Contempt value -99999999999", OPTION_CONTEMPT, 10, nullptr, 0, "info string ERROR: Value Out of Bound!\n"},
        {nullptr, "setoption name Contempt value -100", OPTION_CONTEMPT, -100, nullptr, 1, ""},
        {nullptr, "setoption name Contempt value -101", OPTION_CONTEMPT, 10, nullptr, 0, "info string ERROR: Value Out of Bound!\n"},
        {nullptr, "setoption name Ponder value false", OPTION_PONDER, 0, nullptr, 1, ""},
        {"setoption name Ponder value false", "setoption name Ponder value none", OPTION_PONDER, 1, nullptr, 1, ""},
        {nullptr, "setoption name Ponder value TRUE", OPTION_PONDER, 1, nullptr, 0, "info string ERROR: Invalid Value!\n"},
        {nullptr, "setoption name Full PV value 1", OPTION_FULL_PV, 1, nullptr, 1, ""},
        {nullptr, "setoption name Full PV value off", OPTION_FULL_PV, 0, nullptr, 0, ""},
        {nullptr, "setoption name Bishop value 300", OPTION_BISHOP, 300, nullptr, 1, ""},
        {nullptr, "setoption name Bishop value 300", OPTION_BISHOP_PAIR, 30, nullptr, 0, ""},
        {nullptr, "setoption name Bishop Pair value 40", OPTION_BISHOP_PAIR, 40, nullptr, 1, ""},
        {nullptr, "setoption name Bishop Pair value 40", OPTION_BISHOP, 335, nullptr, 0, ""},
        {nullptr, "setoption name OwnBookPath value Book.obk", OPTION_OWN_BOOK_PATH, 0, "Book.obk", 0, ""},
        {nullptr, "setoption name OwnBookPath value Book.obk2", OPTION_OWN_BOOK_PATH, 0, "Book.obk2", 1, ""},
        {"setoption name OwnBookPath value ", "setoption name OwnBookPath value x", OPTION_OWN_BOOK_PATH, 0, "x", 1, ""},
        {nullptr, "setoption name Personality value attack", OPTION_PERSONALITY, 0, "attack", 1, ""},
        {nullptr, "setoption name Clear Hash", OPTION_CLEAR_HASH, 0, nullptr, 1, ""},
        {"setoption name Clear Hash", "setoption name clear hash now", OPTION_CLEAR_HASH, 0, nullptr, 1, ""},
        {nullptr, "setoption name Debug value true", OPTION_DEBUG, 0, nullptr, 0, "info string ERROR: Unknown Option: setoption name Debug value true\n"},
        {nullptr, "debug on", OPTION_DEBUG, 1, nullptr, 1, ""},
        {nullptr, "DEBUG off", OPTION_DEBUG, 0, nullptr, 0, ""},
        {nullptr, "setoption name Hash value", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Unknown Option: setoption name Hash value\n"},
        {nullptr, "setoption name Hash  value 64", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Unknown Option: setoption name Hash  value 64\n"},
        {nullptr, "setoption name Nobody value 1", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Unknown Option: setoption name Nobody value 1\n"},
        {nullptr, "setoption name %s%n value %d", OPTION_HASH, 128, nullptr, 0, "info string ERROR: Unknown Option: setoption name %s%n value %d\n"},
        {nullptr, "setoption name NalimovPath value %s%n", OPTION_NALIMOV_PATH, 0, "%s%n", 1, ""},
    };
    // Names match in any letter case, but they need single blanks and the full name, so "Bishop"
    // never sets "Bishop Pair". A spin value skips blanks and stops at the first non-digit:
    // "256xyz" stores 256 and "fast" stores 0. A value past the bounds prints the error and keeps
    // the old value, while the over-long NPS value ends at its max of 2147483647 with no error.
    // Debug is set only through the "debug" command.
    for (const Case& c : cases) {
        // Back to the defaults for each case, so earlier cases leave nothing behind.
        reset_front_end();
        OptionRecord& r = option_table[c.index];
        // The counter is put on the target record after the reset and replaces that record's
        // callback for this case.
        r.on_change = count_callback;
        if (c.before) capture_stdout([&] { parse_setoption(c.before); });
        // Zeroed after the before line, so only the line under test is counted.
        callback_runs = 0;
        std::string out = capture_stdout([&] { parse_setoption(c.line); });
        EXPECT_EQ(out, c.message) << c.line;
        EXPECT_EQ(callback_runs, c.runs) << c.line;
        // String and combo records are checked by their text; spin, check and button records by
        // their number.
        if (c.text)
            EXPECT_EQ(r.current_text, c.text) << c.line;
        else
            EXPECT_EQ(r.current, c.value) << c.line;
    }
}

// Hashfull keeps the index of the chosen choice in its max field, in the listing's order: None 0,
// Main 1, Pawn 2, PV 3. The cases run one after another without a reset, so "pawn" after "PV"
// shows the index still at 3, and "MainPV" still selects Main.
TEST_F(OptionsTest, HashfullSelectsItsIndexByName) {
    struct {
        const char* value;
        i32 index;
    } cases[] = {{"Pawn", 2}, {"Main", 1}, {"PV", 3}, {"None", 0}, {"Bogus", 0}, {"PV", 3}, {"pawn", 3}, {"MainPV", 1}};
    for (const auto& c : cases) {
        parse_setoption((std::string("setoption name Hashfull value ") + c.value).c_str());
        EXPECT_EQ(option_table[OPTION_HASHFULL].max, c.index) << c.value;
    }
}

// Each recorder appends one letter, so the string gives the order in which apply_option_defaults
// ran the callbacks.
std::string call_order;
void mark_hash() { call_order += "H"; }
void mark_clear() { call_order += "C"; }
void mark_inifile() { call_order += "I"; }
void mark_knight() { call_order += "N"; }

// Resetting one group leaves the others as they are: the personality defaults put Aggression back
// to 100 while Hash stays at 64.
TEST_F(OptionsTest, DefaultsResetOneGroupAndRunItsCallbacksInTableOrder) {
    capture_stdout([] {
        parse_setoption("setoption name Aggression value 150");
        parse_setoption("setoption name Hash value 64");
        parse_setoption("setoption name Hashfull value PV");
    });
    apply_option_defaults(GROUP_PERSONALITY);
    EXPECT_EQ(option_value(OPTION_AGGRESSION), 100);
    EXPECT_EQ(option_value(OPTION_HASH), 64);

    // The recorders are put on after the personality reset, so only the UCI-group reset is traced.
    option_table[OPTION_HASH].on_change = mark_hash;
    option_table[OPTION_CLEAR_HASH].on_change = mark_clear;
    option_table[OPTION_INIFILEPATH].on_change = mark_inifile;
    option_table[OPTION_KNIGHT].on_change = mark_knight;
    call_order.clear();
    apply_option_defaults(GROUP_UCI);
    // Unchanged values and the button run their callbacks too; "Personality"
    // at "main" sets the piece values' defaults once more.
    EXPECT_EQ(call_order, "HCNI");
    EXPECT_EQ(option_value(OPTION_HASH), 128);
    // The Hashfull index goes back to 0, the None choice.
    EXPECT_EQ(option_table[OPTION_HASHFULL].max, 0);
}

// A callback may set its own option again; the value being stored is a copy.
void reenter_own_book_path() {
    // The check ends the recursion: the nested call stores "second" and runs this callback again,
    // which then does nothing.
    if (option_text(OPTION_OWN_BOOK_PATH) != "second") set_option_value(OPTION_OWN_BOOK_PATH, "second");
}

// The first call passes the record's own text as the new value. Since that text is equal, nothing
// changes and the callback does not run; had it run, the text would now read "second".
TEST_F(OptionsTest, CallbackMaySetItsOwnOption) {
    option_table[OPTION_OWN_BOOK_PATH].on_change = reenter_own_book_path;
    // 5000 characters are stored in the record and then handed back from the record's own storage.
    std::string value(5000, 'b');
    option_table[OPTION_OWN_BOOK_PATH].current_text = value;
    set_option_value(OPTION_OWN_BOOK_PATH, option_table[OPTION_OWN_BOOK_PATH].current_text.c_str());
    EXPECT_EQ(option_text(OPTION_OWN_BOOK_PATH), value);  // unchanged: same text
    // "first" differs from the stored text, so the callback runs, and the "second" it stores is
    // what remains.
    set_option_value(OPTION_OWN_BOOK_PATH, "first");
    EXPECT_EQ(option_text(OPTION_OWN_BOOK_PATH), "second");
}

}  // namespace
