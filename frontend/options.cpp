/*
 * Keeps the option table in step with the protocol. parse_setoption matches a line against each
 * record's command prefix and hands the rest to set_option_value. set_option_value parses by type,
 * refuses bad or out-of-range input with an info string, and runs the record's callback only on a
 * real change. Defaults are taken per group, with or without callbacks, and print_options lists
 * the UCI group. The thread limit and the Hashfull selection are both kept in records' max fields.
 */
#include "frontend/options.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// get_max_threads clamps this to 1..16, so any value below 2 means one thread.
i32 thread_limit_for_tests = 1;

// The product searches with one thread; only tests raise the limit, up to the
// pool's 16 slots.
i32 get_max_threads() {
    // Example: 0 or a negative limit gives 1, 4 gives 4, 40 gives 16.
    if (thread_limit_for_tests > 16) return 16;
    return thread_limit_for_tests > 1 ? thread_limit_for_tests : 1;
}

void raise_thread_limit_for_tests(i32 limit) {
    thread_limit_for_tests = limit;
    // The Threads spin's upper bound follows the clamped limit, so setoption accepts Threads
    // values up to it.
    option_table[OPTION_THREADS].max = get_max_threads();
}

namespace {

// The decimal integer at the start of text, clamped to the signed 32-bit range.
i64 parse_spin_value(const char* text) {
    // Parsing stops at the first non-digit, and text with no leading number gives 0. Clamping
    // keeps 5000000000 at 2147483647, so it fails the bound test instead of wrapping.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return v;
}

// The text a line must begin with to address record index.
std::string command_prefix(int index) {
    const OptionRecord& r = option_table[index];
    // debug is addressed by its own word, not by a setoption name.
    if (index == OPTION_DEBUG) return "debug ";
    std::string prefix = "setoption name ";
    prefix += r.name;
    // A button takes no value, so its prefix ends at its name; a spin named Hash gives "setoption
    // name Hash value ".
    if (r.type != OPT_BUTTON) prefix += " value ";
    return prefix;
}

void take_default(OptionRecord& r) {
    // Buttons hold no value, so they keep nothing.
    if (r.type == OPT_SPIN || r.type == OPT_CHECK)
        r.current = r.default_value;
    else if (r.type == OPT_STRING || r.type == OPT_COMBO)
        r.current_text = r.default_text;
}

}  // namespace

void apply_option_defaults(int group) {
    for (int i = 0; i < OPTION_COUNT; i++) {
        OptionRecord& r = option_table[i];
        // Records of other groups are left untouched; each callback runs right after its own
        // record takes its default, in table order.
        if (r.group != group) continue;
        take_default(r);
        if (r.on_change) r.on_change();
    }
}

void set_option_defaults(int group) {
    for (int i = 0; i < OPTION_COUNT; i++)
        if (option_table[i].group == group) take_default(option_table[i]);
}

void parse_setoption(const char* line) {
    // The first record in table order whose prefix matches wins, and the match ignores case.
    for (int i = 0; i < OPTION_COUNT; i++) {
        std::string prefix = command_prefix(i);
        if (strncasecmp(line, prefix.c_str(), prefix.size()) == 0) {
            // strncasecmp stops at the line's end, so the line is at least as long.
            set_option_value(i, line + prefix.size());
            return;
        }
    }
    // Reached only when no record's prefix matched.
    std::printf("info string ERROR: Unknown Option: %s\n", line);
}

void set_option_value(int index, const char* value) {
    OptionRecord& r = option_table[index];
    // A callback may change this very option, so work on a copy.
    const std::string text = value;
    switch (r.type) {
        case OPT_CHECK: {
            i64 v;
            // The true forms are tried first, so text holding both, such as "1 off", counts as 1.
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
            // An unchanged value returns without running the callback.
            if (v == r.current) return;
            r.current = v;
            break;
        }
        case OPT_SPIN: {
            i64 v = parse_spin_value(text.c_str());
            // A value equal to the current one returns before the bound test, so repeating it is
            // silent.
            if (v == r.current) return;
            // Example: with min 1 and max 16, "32" is refused and current stays as it was.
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
        // Buttons change nothing and go straight to the callback, so it runs on every press.
        default:
            break;
    }
    if (r.on_change) r.on_change();
}

void print_options() {
    for (int i = 0; i < OPTION_COUNT; i++) {
        const OptionRecord& r = option_table[i];
        // Records of other groups can still be set by name but are never listed.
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
                // choices holds the "var ..." list that follows the default on the same line.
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
    // The first of the four names found anywhere in the text wins, tried in this order; text with
    // none leaves max as it was. Example: "Main" gives max 1.
    for (int i = 0; i < 4; i++) {
        if (text.find(choices[i]) != std::string::npos) {
            option_table[OPTION_HASHFULL].max = i;
            return;
        }
    }
}
