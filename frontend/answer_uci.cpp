#include <cstdio>

#include "platform/build_info.h"
#include "frontend/commands.h"
#include "platform/debug_log.h"
#include "frontend/options.h"
#include "platform/output.h"
#include "platform/page_warmer.h"
#include "core/search_state.h"

void answer_uci() {
    protocol_mode = PROTOCOL_UCI;
    std::printf("id name Tarn %s\n", engine_version);
    std::printf("id author Ivor Brannock and Anselm Ruvik\n");
    print_options();
    std::printf("uciok\n");
    if (option_value(OPTION_DEBUG)) write_debug_record("id name/author; options; uciok");
}

// How long "isready" between searches waits for a table's pages to come in.
constexpr int WARMING_WAIT_MS = 1000;

void answer_isready() {
    // A running search goes on: GUIs ping a searching engine, and a stopped
    // ponder search would answer with a move nobody asked for. Between
    // searches "ready" means the tables' pages are in, so that the next search
    // does not fault them in inside its clock.
    if (search_state == SEARCH_IDLE) wait_for_warming(WARMING_WAIT_MS);
    std::printf("readyok\n");
    std::fflush(stdout);
    if (option_value(OPTION_DEBUG)) write_debug_record("readyok");
}
