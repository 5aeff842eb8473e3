#include <cstdio>

#include "frontend/build_info.h"
#include "frontend/commands.h"
#include "frontend/debug_log.h"
#include "frontend/options.h"
#include "frontend/output.h"

void answer_uci() {
    protocol_mode = PROTOCOL_UCI;
    std::printf("id name Tarn %s\n", engine_version);
    std::printf("id author Ivor Brannock and Anselm Ruvik\n");
    print_options();
    std::printf("uciok\n");
    if (option_value(OPTION_DEBUG)) write_debug_record("id name/author; options; uciok");
}
