/*
 * Handles one input line per call: it logs the line under the debug option and dispatches it.
 * flush_output and exit_if_output_failed run on every call, even when nothing was read.
 */
#include "frontend/command_reader.h"

#include <string>

#include "platform/debug_log.h"
#include "frontend/dispatch.h"
#include "frontend/options.h"
#include "platform/output.h"

void process_input() {
    std::string line;
    const int got = next_input_line(line);
    // The input has ended: that acts as "quit".
    if (got < 0) quit_engine();
    if (got > 0) {
        if (option_value(OPTION_DEBUG)) write_debug_record(line.c_str());
        dispatch_command(line.c_str());
    }
    flush_output(false);
    exit_if_output_failed();
}
