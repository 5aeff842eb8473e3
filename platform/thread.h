// Operating-system threads for the search's helpers: start, join, short sleep.
#pragma once

// A running thread; null when it could not be started.
struct PlatformThread;

// Starts routine(argument) on a new thread.
PlatformThread* start_thread(void (*routine)(int), int argument);
// Waits for the thread to end and releases its handle.
void join_thread(PlatformThread* thread);
void sleep_ms(int milliseconds);
