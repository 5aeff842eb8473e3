// Opening files named from outside (options, ini lines).
#pragma once

#include <cstdio>

// Opens path like fopen with mode "r", "w" or "a" (a trailing "b" allowed), but
// only when it is a regular file: a directory, FIFO or device gives nullptr,
// and the open never blocks.
std::FILE* open_regular_file(const char* path, const char* mode);
