// Handlers the command dispatcher calls; each lives with the subsystem whose work it does.
#pragma once

void answer_uci();
void answer_isready();
void start_new_game();
void set_position(const char* line);
void apply_moves(const char* text);
void execute_go(const char* line);
void handle_ponderhit();
void print_board();
void print_features();
void print_eval();
void run_perft(const char* line);
void run_bench(const char* line);
void run_profile(const char* line);
void run_analyze(const char* line);
