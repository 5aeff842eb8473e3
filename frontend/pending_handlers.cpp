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
#include "search/tablebase.h"

// eval

// search
void set_tb_path() {}
void set_tb_cache() {}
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

// root driver
#include "search/root_driver.h"
#include "search/search_state.h"
void start_search() { search_state = SEARCH_IDLE; }
void record_best(Move, Move, i32) {}
Move find_quick_move(i32) { return 0; }
Move choose_ponder_move(Move) { return 0; }
int allows_repetition(Position&, Move) { return 0; }
void shift_killers() {}
void clear_killers(int) {}
void score_moves(int, const Position&, MoveEntry*, int) {}
