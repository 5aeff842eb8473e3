// "go": the limits of the coming search, then the search itself.
#include "frontend/go_command.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "board/fen.h"
#include "board/legal.h"
#include "frontend/command_reader.h"
#include "frontend/commands.h"
#include "search/root_driver.h"
#include "core/search_state.h"
#include "search/thread_block.h"
#include "search/time_control.h"

namespace {

struct GoKeyword {
    const char* word;
    u32 flag;
    i32* value;  // null for a keyword without a number
    i64 lo, hi;  // the range the number is held in
};

// Searched for in this order, each anywhere in the line.
const GoKeyword GO_KEYWORDS[] = {
    {"infinite", GO_INFINITE, nullptr, 0, 0},
    {"ponder", GO_INFINITE, nullptr, 0, 0},
    {"wtime", GO_CLOCK, &clock_time[WHITE], 0, INT32_MAX},
    {"btime", GO_CLOCK, &clock_time[BLACK], 0, INT32_MAX},
    {"winc", GO_INC, &clock_inc[WHITE], 0, INT32_MAX},
    {"binc", GO_INC, &clock_inc[BLACK], 0, INT32_MAX},
    {"movestogo", GO_MOVESTOGO, &limit_movestogo, 0, INT32_MAX},
    {"depth", GO_DEPTH, &limit_depth, 0, MAX_PLY},
    {"nodes", GO_NODES, &limit_nodes, 0, INT32_MAX},
    {"movetime", GO_MOVETIME, &limit_movetime, 0, INT32_MAX},
    {"mate", GO_MATE, &limit_mate, INT32_MIN, INT32_MAX},
};

// The limits that end a search by themselves. A line with none of them ("go",
// "go mate 3", "go searchmoves e2e4") searches without a clock stop.
constexpr u32 GO_LIMITS = GO_CLOCK | GO_INC | GO_MOVESTOGO | GO_DEPTH | GO_NODES | GO_MOVETIME;

// The number after the keyword's own word, as "%*s %d" reads it.
bool read_after_word(const char* at, i64& value) {
    while (*at && !std::isspace(static_cast<unsigned char>(*at))) at++;
    return read_number(at, value);
}

bool is_promotion_letter(char c) { return c == 'b' || c == 'n' || c == 'q' || c == 'r'; }

// The legal move whose text is the len characters at text, or 0.
Move match_move(const MoveEntry* legal, int n, const char* text, std::size_t len) {
    for (int i = 0; i < n; i++) {
        char buf[6];
        const char* end = format_move(legal[i].move, buf);
        if (static_cast<std::size_t>(end - buf) == len && std::memcmp(buf, text, len) == 0) return legal[i].move;
    }
    return 0;
}

bool listed(const MoveEntry* list, int count, Move m) { return index_of_move(list, count, m) >= 0; }

}  // namespace

bool read_number(const char* text, i64& value) {
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    i64 v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        const int d = *p - '0';
        if (v > (INT64_MAX - d) / 10) {
            v = INT64_MAX;
            while (p[1] >= '0' && p[1] <= '9') p++;
        } else {
            v = v * 10 + d;
        }
    }
    value = negative ? -v : v;
    return true;
}

i32 clamp_number(i64 value, i64 lo, i64 hi) { return static_cast<i32>(value < lo ? lo : value > hi ? hi : value); }

void parse_searchmoves(const char* text) {
    Position& pos = thread_position(0);
    pos = root_position;
    MoveEntry legal[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, legal);
    int count = 0;
    const char* p = text;
    while (*p) {
        if (*p < 'a' || *p > 'h') {
            p++;
            continue;
        }
        // A move cut short by the end of the line ends the list.
        if (!p[1] || !p[2] || !p[3]) break;
        const std::size_t len = is_promotion_letter(p[4]) ? 5 : 4;
        const Move m = match_move(legal, n, p, len);
        // Each legal move once, so the list never outgrows the legal moves.
        if (m != 0 && !listed(root_restrict_list, count, m)) root_restrict_list[count++] = MoveEntry{m, 0};
        p += len;
        if (*p != ' ') break;
        p++;
    }
    score_moves(0, pos, root_restrict_list, count);
    root_restrict_count = count;
}

void parse_go(const char* line) {
    clock_prev[WHITE] = clock_time[WHITE];
    clock_prev[BLACK] = clock_time[BLACK];
    go_flags = 0;
    clock_time[WHITE] = clock_time[BLACK] = 0;
    clock_inc[WHITE] = clock_inc[BLACK] = 0;
    search_state = SEARCH_THINKING;
    go_waits_for_stop = 0;
    // Analysis ("infinite") looks at every move, not at the one the book picks.
    go_skips_book = std::strstr(line, "infinite") ? 1 : 0;
    root_restrict_count = -1;
    for (const GoKeyword& k : GO_KEYWORDS) {
        const char* at = std::strstr(line, k.word);
        if (!at) continue;
        go_flags |= k.flag;
        i64 v;
        if (k.value && read_after_word(at, v)) *k.value = clamp_number(v, k.lo, k.hi);
        if (k.flag == GO_INFINITE) go_waits_for_stop = 1;
        if (std::strcmp(k.word, "ponder") == 0) search_state = SEARCH_PONDERING;
    }
    // "searchmoves" and a blank, then the moves; nothing when the line ends sooner.
    if (const char* at = std::strstr(line, "searchmoves")) parse_searchmoves(std::strlen(at) >= 12 ? at + 12 : "");
    // Nothing that ends the search by itself: a bare "go", "mate" alone, only
    // "searchmoves" or words that are no keywords.
    if (!(go_flags & (GO_LIMITS | GO_INFINITE))) go_flags |= GO_INFINITE;
}

void execute_go(const char* line) {
    // During a search the line waits until the search has returned.
    if (search_state != SEARCH_IDLE) {
        search_state = SEARCH_IDLE;
        put_back_line(line);
        return;
    }
    parse_go(line);
    run_go_search();
}
