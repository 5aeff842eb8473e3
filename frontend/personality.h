// Personalities and ini files.
#pragma once

#include <string>

// The choice list of option "Personality": "var main", then " var <name>" per file.
extern std::string personality_list;

void list_personalities();
void apply_personality();
void load_inifile();
