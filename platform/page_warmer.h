// Faults a table's pages in on a thread of its own, so that the first search
// after an allocation does not pay each page's first touch inside its clock.
// Warming never changes what the memory holds: searches may read and store
// into the table while it runs.
#pragma once

#include <cstddef>
#include <cstdint>

// Starts warming [memory, memory + bytes) and returns at once. Nothing happens
// when the thread cannot be started or too many tables are being warmed.
void warm_pages(void* memory, std::size_t bytes);
// Ends the warming of the table at memory, if any, and waits for its thread:
// before the table is released or written whole. Returns within one chunk of
// warming (2 MB).
void stop_warming(const void* memory);
// Ends every warming and waits for the threads: before the process exits.
void stop_all_warmings();
// Waits until every warming in progress has finished, at most max_ms
// milliseconds of wall time; true when none is left.
bool wait_for_warming(int max_ms);
// The processor time all warmings have used so far, in nanoseconds: what the
// engine's own clock leaves out of the process's.
std::uint64_t warming_cpu_ns();
// Off: warm_pages does nothing (tests that watch which pages were touched).
extern bool page_warming_enabled;
// On: pages are touched one by one, as where the kernel cannot populate a
// range on request (tests).
extern bool page_warming_by_touch;
