// Placeholders for routines whose subsystems are not built yet. Each is removed
// from here when its real implementation lands.
#include "board/see.h"
#include "book/learning.h"
#include "eval/king_safety.h"
#include "eval/tables.h"
#include "frontend/commands.h"
#include "frontend/personality.h"
#include "search/search_init.h"
#include "search/hash.h"
#include "search/tablebase.h"

// eval

// search
void init_lag_statistics() {}
void set_tb_path() {}
void set_tb_cache() {}
void answer_isready() {}
void start_new_game() {}
void execute_go(const char*) {}
void handle_ponderhit() {}
void run_bench(const char*) {}
void run_profile(const char*) {}
void run_analyze(const char*) {}

// book and learning
void load_learning() {}
void save_learning() {}

// personalities and ini files
std::string personality_list;
// Only the built-in personality until the folder is listed.
void list_personalities() { personality_list = "var main"; }
void apply_personality() {}
void load_inifile() {}
