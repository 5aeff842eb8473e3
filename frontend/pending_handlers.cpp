// Placeholders for routines whose subsystems are not built yet. Each is removed
// from here when its real implementation lands.
#include "board/see.h"
#include "book/book.h"
#include "book/learning.h"
#include "eval/king_safety.h"
#include "eval/tables.h"
#include "frontend/commands.h"
#include "frontend/personality.h"
#include "search/search_init.h"
#include "search/hash.h"

// eval

// search
void allocate_main_thread_block() {}
void init_lag_statistics() {}
void answer_isready() {}
void start_new_game() {}
void execute_go(const char*) {}
void handle_ponderhit() {}
void run_bench(const char*) {}
void run_profile(const char*) {}
void run_analyze(const char*) {}

// book and learning
void load_book() {}
void load_learning() {}
void save_learning() {}

// personalities and ini files
std::string personality_list;
// Only the built-in personality until the folder is listed.
void list_personalities() { personality_list = "var main"; }
void apply_personality() {}
void load_inifile() {}
