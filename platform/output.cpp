/*
 * Collects search output in four strings and prints them together at most once per "Buffer"
 * interval, copying what it prints into the debug log; a failed write ends the process.
 */
#include "platform/output.h"

#include <cstdio>

#include "platform/debug_log.h"
#include "platform/process_end.h"
#include "core/option_values.h"
#include "platform/clock.h"
#include "core/search_state.h"

i32 protocol_mode = PROTOCOL_CONSOLE;
std::string output_buffer;
std::string currline_buffer;
std::string currmove_buffer;
std::string hashfull_buffer;
u64 last_flush_time = 0;

void clear_output_buffers() {
    output_buffer.clear();
    currline_buffer.clear();
    currmove_buffer.clear();
    hashfull_buffer.clear();
}

void exit_if_output_failed() {
    if (std::ferror(stdout)) end_process(0);
}

void flush_output(bool force) {
    u64 now = gettime();
    if (search_state == SEARCH_IDLE && !force) return;
    if (output_buffer.empty() && currline_buffer.empty() && currmove_buffer.empty() && hashfull_buffer.empty())
        return;
    // With Buffer 50 and the last print at 1000, an unforced flush at 1030 keeps the text and one
    // at 1050 prints it.
    if (!force && now - last_flush_time < static_cast<u64>(option_value(OPTION_BUFFER))) return;

    // Collected lines first, then the latest current line, current move and hash fill, always in
    // this order.
    output_buffer += currline_buffer;
    output_buffer += currmove_buffer;
    output_buffer += hashfull_buffer;
    std::fwrite(output_buffer.data(), 1, output_buffer.size(), stdout);
    std::fflush(stdout);
    exit_if_output_failed();
    if (option_value(OPTION_DEBUG)) write_debug_lines(output_buffer.c_str());
    last_flush_time = now;
    clear_output_buffers();
}

void append_output(const char* text) {
    output_buffer += text;
    flush_output(false);
}
