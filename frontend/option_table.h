// The option table's definition: every option's name, group, type, default,
// limits and on-change callback, entered into the table at start-up.
#pragma once

// Builds the table: names, groups, types, defaults, bounds, callbacks; the
// choices of "Personality" are the files of the folder "personalities".
void register_options();
// The same table without looking at that folder: "main" is the only choice.
void register_options_unlisted();
