// Asks the system to back a large table with transparent huge pages, where it
// offers them: fewer page faults on first touch and fewer TLB misses after.
#pragma once

#include <cstddef>

// Advises the whole 2 MB pages inside [memory, memory + bytes); a no-op where
// the system has no such advice. Nothing in the range is touched.
void advise_huge_pages(void* memory, std::size_t bytes);
