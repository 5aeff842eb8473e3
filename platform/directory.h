// Listing the files of a directory.
#pragma once

#include <string>
#include <vector>

// Appends to names the names of the regular files in dir (a symbolic link
// counts by what it points to), in the order the system returns them.
// Returns false when dir cannot be opened as a directory.
bool list_regular_files(const char* dir, std::vector<std::string>& names);
