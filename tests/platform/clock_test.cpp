#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/huge_pages.h"
#include "platform/page_warmer.h"
#include "search/thread_pool.h"
#include "tests/frontend/front_support.h"

namespace {

u64 burn_cpu(u64 ms) {
    u64 start = process_clock_ms();
    volatile u64 x = 0;
    while (process_clock_ms() - start < ms) x = x + 1;
    return x;
}

TEST(ClockTest, WallClockCountsSleepAndProcessClockCountsWork) {
    // A table still being warmed from an earlier test would count as work.
    ASSERT_TRUE(wait_for_warming(10000));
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
    expect_gettime_reads(engine_clock_ms, "process clock");
    EXPECT_LT(gettime(), wall_clock_ms());  // a process's CPU time is far below the time since boot
    reset_front_end();
}

TEST(ClockTest, ClockChoiceIsHeldForTheWholeSearch) {
    reset_front_end();
    hold_clock_choice();  // "Process Time" off
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    expect_gettime_reads(wall_clock_ms, "held wall clock");
    release_clock_choice();
    expect_gettime_reads(engine_clock_ms, "process clock after the search");
    EXPECT_LT(gettime() + 1000, wall_clock_ms());
    reset_front_end();
}

// A table warmed beside a search costs the process processor time, but the
// search's clock under "Process Time" counts only the engine's own work: while
// the warming runs, and after its thread is gone. Here the engine's own work
// is this thread's: its waits wake it every millisecond, more often and at a
// higher cost the busier the machine, so the bound is what this thread used,
// plus the clocks' whole milliseconds at both ends. The warming adds its
// 40 ms and more where it is counted.
TEST(ClockTest, ProcessTimeLeavesOutTheWarmingThreads) {
    reset_front_end();
    resize_thread_pool();  // "Threads" 1: no idle helper wakes beside this thread
    capture_stdout([] { parse_setoption("setoption name Process Time value true"); });
    const std::size_t bytes = std::size_t(512) << 20;
    void* table = allocate_table(bytes);
    ASSERT_NE(table, nullptr);
    madvise(table, bytes, MADV_NOHUGEPAGE);  // a fault for every 4 KB: a long warming
    ASSERT_TRUE(wait_for_warming(10000));    // none left from earlier tests
    constexpr double ROUNDING_MS = 3;
    const double own0 = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    const u64 engine0 = gettime(), process0 = process_clock_ms();
    warm_pages(table, bytes);
    const bool finished_early = wait_for_warming(30);  // sleeps: this thread does next to nothing
    const u64 engine_mid = gettime(), process_mid = process_clock_ms();
    const double own_mid = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    const bool finished = wait_for_warming(20000);
    const u64 engine1 = gettime(), process1 = process_clock_ms();
    const double own1 = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
    release_table(table, bytes);
    reset_front_end();
    ASSERT_TRUE(finished);
    ASSERT_GE(process1 - process0, 40u) << "the warming costs the process";
    if (!finished_early) {
        EXPECT_LE(static_cast<double>(engine_mid - engine0), own_mid - own0 + ROUNDING_MS)
            << "process clock " << process_mid - process0;
    }
    EXPECT_LE(static_cast<double>(engine1 - engine0), own1 - own0 + ROUNDING_MS)
        << "process clock " << process1 - process0;
}

}  // namespace
