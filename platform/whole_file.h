// Reading the start of a file and replacing a file whole, as one step.
#pragma once

#include <cstddef>

// Reads up to size bytes from the start of the regular file at path into buf.
// With create_missing a missing file is created empty; a file that cannot be
// opened for writing is still read. Returns the byte count, -1 when the file
// cannot be opened or is not a regular file.
long read_file_head(const char* path, void* buf, std::size_t size, bool create_missing);

// Writes data to a new temporary file beside path, followed by whatever an
// existing file at path holds beyond size bytes, flushes it to disk and renames
// it over path, so that readers see either the old file or the new one whole.
// When path is a symbolic link, the file it leads to is the one replaced, and
// the temporary file lies beside that file.
// Returns 0, or on failure an errno value, with the temporary file removed and
// the file at path untouched.
int replace_file(const char* path, const void* data, std::size_t size);
