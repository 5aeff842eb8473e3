// Start-up of the search's own global state.
#pragma once

// Thread 0's block in slot 0 of the thread pool.
void allocate_main_thread_block();
// The time manager's lag statistics: maximum 10 ms, mean 0, no samples.
void init_lag_statistics();
// Every history entry back to its starting value.
void init_history_table();
