#include "frontend/input_queue.h"

#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/process_end.h"
#include "core/search_state.h"
#include "search/time_control.h"

i32 input_is_pipe = 1;
int stdin_handle = 0;

// Pending input: complete lines (each with its line feed), then perhaps the
// start of a further one. Reads never grow a partial line past the longest
// line; a put-back line may grow the buffer beyond that.
static std::string input_buffer;
// A read returned no bytes: nothing more will come.
static bool input_ended = false;
// An over-long line is being dropped up to its line feed.
static bool skipping_long_line = false;
static char read_chunk[MAX_LINE_LENGTH + 1];
// Lines put back while held, each with its line feed.
static bool holding_put_backs = false;
static std::string held_lines;

void reset_input() {
    input_buffer.clear();
    input_ended = false;
    skipping_long_line = false;
    holding_put_backs = false;
    held_lines.clear();
}

void put_back_line(const char* line) {
    if (holding_put_backs) {
        held_lines += line;
        held_lines += '\n';
        return;
    }
    std::string front = line;
    front += '\n';
    input_buffer.insert(0, front);
}

void hold_put_back_lines() { holding_put_backs = true; }

void release_put_back_lines() {
    holding_put_backs = false;
    input_buffer.insert(0, held_lines);
    held_lines.clear();
}

int input_finished() { return input_ended && input_buffer.find('\n') == std::string::npos ? 1 : 0; }

int poll_input() {
    if (input_buffer.find('\n') != std::string::npos) return 1;
    if (search_state == SEARCH_IDLE) return 1;
    if (input_is_pipe) return input_waiting(stdin_handle);
    return 0;
}

// An infinite or pondering search: only a command ends it.
static bool search_waits_for_command() {
    return search_state == SEARCH_PONDERING || (search_state == SEARCH_THINKING && (go_flags & GO_INFINITE));
}

static bool take_line(std::string& line) {
    std::size_t end = input_buffer.find('\n');
    if (end == std::string::npos) return false;
    line.assign(input_buffer, 0, end);
    input_buffer.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Appends bytes read, dropping NUL bytes and the rest of a line being skipped.
static void take_bytes(const char* bytes, long count) {
    for (long i = 0; i < count; i++) {
        char c = bytes[i];
        if (skipping_long_line) {
            if (c == '\n') skipping_long_line = false;
            continue;
        }
        if (c != '\0') input_buffer += c;
    }
}

// One read behind the pending characters; a failed read ends the program.
static void read_more() {
    std::size_t pending = input_buffer.size();
    std::size_t room = pending < sizeof read_chunk ? sizeof read_chunk - pending : 0;
    if (room == 0) return;
    // Whatever was printed must be out before waiting for the answer to it.
    std::fflush(stdout);
    long n = read_input(stdin_handle, read_chunk, room);
    if (n < 0) end_process(0);
    if (n == 0) {
        input_ended = true;
        return;
    }
    take_bytes(read_chunk, n);
    if (input_buffer.find('\n') == std::string::npos && input_buffer.size() > MAX_LINE_LENGTH) {
        std::printf("info string ERROR: Line too long, ignored\n");
        input_buffer.clear();
        skipping_long_line = true;
    }
}

int next_input_line(std::string& line) {
    // Everything behind a held line waits with it.
    if (!held_lines.empty()) return 0;
    if (take_line(line)) return 1;
    if (!input_ended) {
        if (!poll_input()) return 0;
        read_more();
        if (take_line(line)) return 1;
        if (!input_ended) return 0;
    }
    // Nothing more will come. A search with limits of its own is left to
    // finish and print its result; one that only a command could end would
    // run on for nobody. Then the last unterminated line runs, and the end of
    // the input acts as "quit".
    if (search_state != SEARCH_IDLE && !search_waits_for_command()) return 0;
    if (input_buffer.empty()) return -1;
    line.swap(input_buffer);
    input_buffer.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return 1;
}

int line_waiting() {
    if (!held_lines.empty()) return 0;
    if (input_buffer.find('\n') != std::string::npos) return 1;
    // At the end of the input such a search still has its last line or the quit to run.
    if (input_ended) return search_waits_for_command() ? 1 : 0;
    return poll_input();
}
