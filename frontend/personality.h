// Personalities and ini files.
#pragma once

void apply_personality();
void load_inifile();
