#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "tests/frontend/front_support.h"

namespace {

u64 burn_cpu(u64 ms) {
    u64 start = process_clock_ms();
    volatile u64 x = 0;
    while (process_clock_ms() - start < ms) x = x + 1;
    return x;
}

TEST(ClockTest, WallClockCountsSleepAndProcessClockCountsWork) {
    u64 wall0 = wall_clock_ms(), cpu0 = process_clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    u64 wall1 = wall_clock_ms(), cpu1 = process_clock_ms();
    EXPECT_GE(wall1 - wall0, 60u);
    EXPECT_LT(cpu1 - cpu0, 40u);
    burn_cpu(30);
    EXPECT_GE(process_clock_ms() - cpu1, 30u);
    EXPECT_GE(wall_clock_ms(), wall1);
}

// Reads of clock just before and just after gettime() hold it between them:
// the thread may be put aside for a while between two reads on a busy machine.
void expect_gettime_reads(u64 (*clock)(), const char* name) {
    const u64 before = clock();
    const u64 t = gettime();
    EXPECT_GE(t, before) << name;
    EXPECT_LE(t, clock()) << name;
}

TEST(ClockTest, ProcessTimeOptionSelectsTheClock) {
    reset_front_end();
    expect_gettime_reads(wall_clock_ms, "wall clock");
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    expect_gettime_reads(process_clock_ms, "process clock");
    EXPECT_LT(gettime(), wall_clock_ms());  // a process's CPU time is far below the time since boot
    reset_front_end();
}

TEST(ClockTest, ClockChoiceIsHeldForTheWholeSearch) {
    reset_front_end();
    hold_clock_choice();  // "Process Time" off
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    expect_gettime_reads(wall_clock_ms, "held wall clock");
    release_clock_choice();
    expect_gettime_reads(process_clock_ms, "process clock after the search");
    EXPECT_LT(gettime() + 1000, wall_clock_ms());
    reset_front_end();
}

}  // namespace
