#include "frontend/startup.h"

#include <cstdio>
#include <unistd.h>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/see.h"
#include "board/zobrist.h"
#include "book/book_file.h"
#include "book/learning.h"
#include "eval/tables.h"
#include "eval/king_safety.h"
#include "platform/build_info.h"
#include "frontend/command_reader.h"
#include "frontend/option_table.h"
#include "frontend/options.h"
#include "platform/output.h"
#include "platform/console.h"
#include "search/hash.h"
#include "search/search_init.h"

void init_io() {
    input_is_pipe = 1;
    reset_input();
    clear_output_buffers();
    last_flush_time = 0;
    stdin_handle = STDIN_FILENO;
    if (is_console(stdin_handle)) {
        input_is_pipe = 0;
        discard_typeahead(stdin_handle);
    }
    // With a pipe, standard output was made unbuffered before the banner.
}

static void print_banner() {
    std::printf("Tarn %s UCI chess engine\n", engine_version);
    std::printf("by Anselm Ruvik and Ivor Brannock\n");
    std::printf("Built %s, %s\n\n", build_date, build_time);
}

// Later steps read what earlier ones built, so the order is fixed.
void init_engine() {
    prepare_standard_streams();
    print_banner();
    allocate_main_thread_block();
    init_bitboards();
    // The evaluation's king zones and bishop masks, built from the attack tables.
    init_king_zones();
    init_bishop_blockers();
    init_magics();
    load_learning();
    init_io();
    // Also fills the castling and en-passant key bytes, before any position is set up.
    init_hash_tables();
    init_lag_statistics();
    register_options();
    apply_option_defaults(GROUP_PERSONALITY);
    apply_option_defaults(GROUP_HIDDEN);
    apply_option_defaults(GROUP_UCI);
    init_eval();
    init_see_table();
    load_book();
    parse_fen(START_FEN);
    init_history_table();
}
