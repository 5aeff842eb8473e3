// Personalities and ini files: files of "setoption" lines applied as if typed.
#pragma once

#include <string>

// The choice list of option "Personality": "var main", then " var <name>" per file.
extern std::string personality_list;

// Where read_ini_file takes its path from.
constexpr int INI_FROM_OPTION = 1;       // option "Inifilepath"
constexpr int INI_FROM_PERSONALITY = 2;  // personalities/<"Personality">.ini

// Fills personality_list from the folder "personalities"; run once at start-up.
void list_personalities();
// On-change callback of "Personality": "main" restores the personality
// parameters' defaults, any other name applies its file on top.
void apply_personality();
// On-change callback of "Inifilepath": reads that file.
void load_inifile();
// Reads the ini file of source and hands each line to parse_setoption.
void read_ini_file(int source);
