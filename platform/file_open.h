// Opening files named from outside (options, ini lines).
#pragma once

#include <cstdio>

// Opens path with the open() flags given, but only when it is a regular file:
// a directory, FIFO or device gives -1, and the open never blocks.
int open_regular_fd(const char* path, int flags);

// Opens path like fopen with mode "r", "w" or "a" (a trailing "b" allowed), but
// only when it is a regular file, as open_regular_fd.
std::FILE* open_regular_file(const char* path, const char* mode);
