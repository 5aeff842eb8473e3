// The command table: which handler a line goes to.
#pragma once

constexpr int COMMAND_COUNT = 20;

// The row of the first command matching line, or -1 when none does.
int find_command(const char* line);
// Runs the handler of the matching row; an unknown line is ignored.
void dispatch_command(const char* line);
// What "quit" does: saves the learning file and ends the program with code 0.
[[noreturn]] void quit_engine();
// The word of a row, for tests and messages.
const char* command_word(int row);
