#include "frontend/options.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "book/book_file.h"
#include "eval/tables.h"
#include "platform/debug_log.h"
#include "frontend/personality.h"
#include "search/hash.h"
#include "search/tablebase.h"

i32 thread_limit_for_tests = 1;

// The product searches with one thread; only tests raise the limit, up to the
// pool's 16 slots.
i32 get_max_threads() {
    if (thread_limit_for_tests > 16) return 16;
    return thread_limit_for_tests > 1 ? thread_limit_for_tests : 1;
}

void raise_thread_limit_for_tests(i32 limit) {
    thread_limit_for_tests = limit;
    option_table[OPTION_THREADS].max = get_max_threads();
}

namespace {

struct OptionDefinition {
    const char* name;
    i32 group;
    i32 type;
    i64 default_value;
    const char* default_text;
    i64 min;
    const char* choices;
    i32 max;
    void (*on_change)();
};

constexpr i32 STRING_MAX = 256;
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

// The decimal integer at the start of text, clamped to the signed 32-bit range.
i64 parse_spin_value(const char* text) {
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return v;
}

// The text a line must begin with to address record index.
std::string command_prefix(int index) {
    const OptionRecord& r = option_table[index];
    if (index == OPTION_DEBUG) return "debug ";
    std::string prefix = "setoption name ";
    prefix += r.name;
    if (r.type != OPT_BUTTON) prefix += " value ";
    return prefix;
}

}  // namespace

void register_options() {
    list_personalities();
    for (int i = 0; i < OPTION_COUNT; i++) {
        const OptionDefinition& s = option_definitions[i];
        OptionRecord& r = option_table[i];
        r = OptionRecord{};
        r.name = s.name;
        r.group = s.group;
        r.type = s.type;
        r.default_value = s.default_value;
        r.default_text = s.default_text;
        r.min = s.min;
        if (s.choices) r.choices = s.choices;
        r.max = s.max;
        r.on_change = s.on_change;
    }
    OptionRecord& threads = option_table[OPTION_THREADS];
    threads.default_value = threads.min = 1;
    threads.max = get_max_threads();
    option_table[OPTION_PERSONALITY].choices = personality_list;
}

void apply_option_defaults(int group) {
    for (int i = 0; i < OPTION_COUNT; i++) {
        OptionRecord& r = option_table[i];
        if (r.group != group) continue;
        if (r.type == OPT_SPIN || r.type == OPT_CHECK)
            r.current = r.default_value;
        else if (r.type == OPT_STRING || r.type == OPT_COMBO)
            r.current_text = r.default_text;
        if (r.on_change) r.on_change();
    }
}

void parse_setoption(const char* line) {
    for (int i = 0; i < OPTION_COUNT; i++) {
        std::string prefix = command_prefix(i);
        if (strncasecmp(line, prefix.c_str(), prefix.size()) == 0) {
            // strncasecmp stops at the line's end, so the line is at least as long.
            set_option_value(i, line + prefix.size());
            return;
        }
    }
    std::printf("info string ERROR: Unknown Option: %s\n", line);
}

void set_option_value(int index, const char* value) {
    OptionRecord& r = option_table[index];
    // A callback may change this very option, so work on a copy.
    const std::string text = value;
    switch (r.type) {
        case OPT_CHECK: {
            i64 v;
            if (text.find("true") != std::string::npos || text.find("on") != std::string::npos ||
                text.find('1') != std::string::npos)
                v = 1;
            else if (text.find("false") != std::string::npos || text.find("off") != std::string::npos ||
                     text.find('0') != std::string::npos)
                v = 0;
            else {
                std::printf("info string ERROR: Invalid Value!\n");
                return;
            }
            if (v == r.current) return;
            r.current = v;
            break;
        }
        case OPT_SPIN: {
            i64 v = parse_spin_value(text.c_str());
            if (v == r.current) return;
            if (v < r.min || v > r.max) {
                std::printf("info string ERROR: Value Out of Bound!\n");
                return;
            }
            r.current = v;
            break;
        }
        case OPT_STRING:
        case OPT_COMBO:
            if (text == r.current_text) return;
            r.current_text = text;
            break;
        default:
            break;
    }
    if (r.on_change) r.on_change();
}

void print_options() {
    for (int i = 0; i < OPTION_COUNT; i++) {
        const OptionRecord& r = option_table[i];
        if (r.group != GROUP_UCI) continue;
        switch (r.type) {
            case OPT_SPIN:
                std::printf("option name %s type spin default %" PRId64 " min %" PRId64 " max %d\n", r.name,
                            r.default_value, r.min, r.max);
                break;
            case OPT_CHECK:
                std::printf("option name %s type check default %s\n", r.name, r.default_value ? "true" : "false");
                break;
            case OPT_STRING:
                std::printf("option name %s type string default %s\n", r.name, r.default_text);
                break;
            case OPT_COMBO:
                std::printf("option name %s type combo default %s %s\n", r.name, r.default_text, r.choices.c_str());
                break;
            case OPT_BUTTON:
                std::printf("option name %s type button\n", r.name);
                break;
        }
    }
}

void select_hashfull() {
    static const char* const choices[4] = {"None", "Main", "Pawn", "PV"};
    const std::string text = option_text(OPTION_HASHFULL);
    for (int i = 0; i < 4; i++) {
        if (text.find(choices[i]) != std::string::npos) {
            option_table[OPTION_HASHFULL].max = i;
            return;
        }
    }
}
