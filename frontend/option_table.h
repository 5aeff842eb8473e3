// The option table's definition: every option's name, group, type, default,
// limits and on-change callback, entered into the table at start-up.
#pragma once

// Builds the table: names, groups, types, defaults, bounds, callbacks.
void register_options();
