// Memory for the large tables (transposition table, book): zeroed by the
// system, in transparent huge pages where it offers them, so that first
// touches cost fewer page faults and later ones fewer TLB misses.
#pragma once

#include <cstddef>

// Zeroed memory of bytes, nothing in it touched, or null when the system has
// none to give. Memory of 2 MB and more starts on a 2 MB boundary and is
// advised for huge pages.
void* allocate_table(std::size_t bytes);
// Releases what allocate_table gave, with the same byte count; null is ignored.
void release_table(void* memory, std::size_t bytes);
