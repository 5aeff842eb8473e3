// Opening files named from outside (options, ini lines, test files).
#pragma once

#include <cstdio>

// Opens path with the open() flags given, but only when it is a regular file:
// a directory, FIFO or device gives -1, and the open never blocks.
int open_regular_fd(const char* path, int flags);

// Opens path like fopen with mode "r", "w" or "a" (a trailing "b" allowed), but
// only when it is a regular file, as open_regular_fd.
std::FILE* open_regular_file(const char* path, const char* mode);

// The same, but also nullptr when path names the file that other has open
// (same device and inode, whatever the name); "w" then truncates nothing.
std::FILE* open_regular_file_apart(const char* path, const char* mode, std::FILE* other);
