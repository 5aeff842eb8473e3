/*
 * Maps each input line to its handler through a fixed table of command rows. find_command scans
 * the rows in order and returns the first whose word equals the line or, for prefix rows, begins
 * it. dispatch_command then does one of two things: it runs that row's handler with the full line,
 * or, when the row must not run during a search and one is under way, it stops the search and
 * queues the line again. Lines matching no row are dropped silently. Small wrappers fit each
 * subsystem's handler to the one-argument signature the table stores.
 */
#include "frontend/dispatch.h"

#include <cstring>

#include "board/fen.h"
#include "book/learning.h"
#include "frontend/input_queue.h"
#include "frontend/commands.h"
#include "frontend/options.h"
#include "platform/output.h"
#include "platform/process_end.h"
#include "core/search_state.h"

namespace {

// The text from character index on, or the empty text when the line is shorter.
const char* text_from(const char* line, std::size_t index) {
    // For "fen" alone, len 3 is below index 4, so the pointer lands on the line's terminating NUL
    // and the handler sees empty text.
    std::size_t len = std::strlen(line);
    return index <= len ? line + index : line + len;
}

void run_uci(const char*) { answer_uci(); }
void run_perft_line(const char* line) { run_perft(line); }
void run_bench_line(const char* line) { run_bench(line); }
void run_profile_line(const char* line) { run_profile(line); }
void run_analyze_line(const char* line) { run_analyze(line); }
void run_board(const char*) { print_board(); }
void run_new(const char*) { parse_fen(START_FEN); }
void run_fen(const char* line) { parse_fen(text_from(line, 4)); }
void run_move(const char* line) { apply_moves(text_from(line, 5)); }
void run_eval(const char*) { print_eval(); }
void run_features(const char*) { print_features(); }
void run_setoption(const char* line) { parse_setoption(line); }
void run_isready(const char*) { answer_isready(); }
void run_newgame(const char*) { start_new_game(); }
void run_position(const char* line) { set_position(line); }
void run_go(const char* line) { execute_go(line); }
void run_ponderhit(const char*) { handle_ponderhit(); }

// Marks the search idle, the same signal dispatch_command uses to stop a search, and empties the
// pending output buffers at once.
void run_stop(const char*) {
    search_state = SEARCH_IDLE;
    clear_output_buffers();
}

void run_quit(const char*) { quit_engine(); }

struct CommandRow {
    const char* word;
    bool whole_line;  // the line must equal the word; otherwise it must begin with it
    // Replaces the game position or works on thread 0's position, so during a
    // search it stops the search and waits until the search has returned.
    bool waits_for_search;
    // Gets the whole line, word included; handlers that need an argument skip the word themselves
    // or through text_from.
    void (*run)(const char* line);
};

// Tested in order; the first match runs. "position" and "go" put themselves back.
const CommandRow command_table[COMMAND_COUNT] = {
    {"uci", true, false, run_uci},
    {"perft", false, true, run_perft_line},
    {"bench", false, true, run_bench_line},
    {"profile", false, true, run_profile_line},
    {"analyze", false, true, run_analyze_line},
    {"d", true, false, run_board},
    {"new", true, true, run_new},
    {"fen", false, true, run_fen},
    {"move", false, true, run_move},
    {"eval", true, true, run_eval},
    {"prog", true, false, run_features},
    {"setoption", false, false, run_setoption},
    {"isready", true, false, run_isready},
    {"ucinewgame", true, false, run_newgame},
    {"position", false, false, run_position},
    {"go", false, false, run_go},
    {"debug", false, false, run_setoption},
    {"ponderhit", true, false, run_ponderhit},
    {"stop", true, false, run_stop},
    {"quit", true, false, run_quit},
};

}  // namespace

void quit_engine() {
    // Learning is saved before the process ends with code 0, since quit_engine does not return.
    save_learning();
    end_process(0);
}

const char* command_word(int row) { return command_table[row].word; }

int find_command(const char* line) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        const CommandRow& row = command_table[i];
        // Whole-line rows compare the full text, so "uci" never catches "ucinewgame"; prefix rows
        // compare only the word's length, so "perft 5" matches "perft".
        bool match = row.whole_line ? std::strcmp(line, row.word) == 0
                                    : std::strncmp(line, row.word, std::strlen(row.word)) == 0;
        if (match) return i;
    }
    return -1;
}

void dispatch_command(const char* line) {
    int i = find_command(line);
    if (i < 0) return;
    const CommandRow& row = command_table[i];
    // The search is told to stop and the line goes back ahead of all pending input, so it is read
    // and matched again once the search has returned.
    if (row.waits_for_search && search_state != SEARCH_IDLE) {
        search_state = SEARCH_IDLE;
        put_back_line(line);
        return;
    }
    row.run(line);
}
