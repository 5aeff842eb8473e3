#include "frontend/new_game.h"

#include "frontend/command_reader.h"
#include "frontend/commands.h"
#include "search/hash.h"
#include "search/root_driver.h"
#include "search/search_init.h"
#include "core/search_state.h"
#include "search/time_control.h"

void clear_game_tables() {
    clear_hash();
    clear_killers(0);
    init_history_table();
}

void start_new_game() {
    // The stopping search still reads the tables: clear them once it has returned.
    if (search_state != SEARCH_IDLE) {
        search_state = SEARCH_IDLE;
        put_back_line("ucinewgame");
        return;
    }
    clear_game_tables();
    // The clocks of the last "go" belong to the old game.
    reset_lag_reference();
}
