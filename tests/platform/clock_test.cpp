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

TEST(ClockTest, ProcessTimeOptionSelectsTheClock) {
    reset_front_end();
    EXPECT_LE(gettime() - wall_clock_ms() + 5, 10u);  // within 5 ms of the wall clock
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    u64 t = gettime(), cpu = process_clock_ms();
    EXPECT_LE(cpu - t, 5u);
    EXPECT_LT(t, wall_clock_ms());  // a process's CPU time is far below the time since boot
    reset_front_end();
}

TEST(ClockTest, ClockChoiceIsHeldForTheWholeSearch) {
    reset_front_end();
    hold_clock_choice();  // "Process Time" off
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    u64 t = gettime();
    EXPECT_LE(wall_clock_ms() - t, 5u);
    release_clock_choice();
    t = gettime();
    EXPECT_LE(process_clock_ms() - t, 5u);
    EXPECT_LT(t + 1000, wall_clock_ms());
    reset_front_end();
}

}  // namespace
