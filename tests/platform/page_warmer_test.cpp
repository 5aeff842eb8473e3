// Warming a table's pages: every page comes in, and nothing the table holds
// changes, also while another thread stores into it.
#include "platform/page_warmer.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/huge_pages.h"

namespace {

std::size_t resident_pages(const void* memory, std::size_t bytes, std::size_t& pages) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(memory) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(memory) + bytes;
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0) return 0;
    pages = resident.size();
    std::size_t in = 0;
    for (unsigned char r : resident) in += r & 1;
    return in;
}

class PageWarmerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { page_warming_by_touch = GetParam(); }
    void TearDown() override { page_warming_by_touch = false; }
};

TEST_P(PageWarmerTest, EveryPageComesInAndWhatTheTableHoldsStays) {
    // Not a whole number of pages, so the last one is partly outside.
    const std::size_t bytes = (std::size_t(24) << 20) + 12344;
    const std::size_t words = bytes / 8;
    auto* table = static_cast<std::uint64_t*>(allocate_table(bytes));
    ASSERT_NE(table, nullptr);
    // Small pages, so that each one must be warmed, not just one per 2 MB.
    madvise(table, bytes, MADV_NOHUGEPAGE);
    std::size_t pages = 0;
    EXPECT_EQ(resident_pages(table, bytes, pages), 0u) << "a new table is not touched";
    table[0] = 11;
    table[words - 1] = 12;
    warm_pages(table, bytes);
    // Stores while the warming runs, as a search makes them: all in the first
    // 2 MB, so that the rest comes in by the warming alone.
    constexpr std::size_t STEP = 509, STORES = 500;
    for (std::size_t i = 1; i < STORES; i++) __atomic_store_n(&table[i * STEP], i, __ATOMIC_RELAXED);
    ASSERT_TRUE(wait_for_warming(10000));
    EXPECT_EQ(resident_pages(table, bytes, pages), pages);
    EXPECT_EQ(table[0], 11u);
    EXPECT_EQ(table[words - 1], 12u);
    std::size_t changed = 0;
    for (std::size_t i = 1; i + 1 < words; i++)
        if (table[i] != (i % STEP == 0 && i / STEP < STORES ? i / STEP : 0)) changed++;
    EXPECT_EQ(changed, 0u);
    release_table(table, bytes);
}

TEST_P(PageWarmerTest, StoppedWarmingLetsTheTableGo) {
    // A table of an earlier test may still be warming on a busy machine.
    ASSERT_TRUE(wait_for_warming(10000));
    const std::size_t bytes = std::size_t(256) << 20;
    void* table = allocate_table(bytes);
    ASSERT_NE(table, nullptr);
    warm_pages(table, bytes);
    stop_warming(table);
    EXPECT_TRUE(wait_for_warming(0)) << "nothing is left running";
    release_table(table, bytes);
    // Warming is off: nothing is started.
    page_warming_enabled = false;
    table = allocate_table(bytes);
    warm_pages(table, bytes);
    EXPECT_TRUE(wait_for_warming(0));
    std::size_t pages = 0;
    EXPECT_EQ(resident_pages(table, bytes, pages), 0u);
    page_warming_enabled = true;
    release_table(table, bytes);
}

// The wait for a warming ends by the clock, however long each short sleep
// takes: a timer slack of 20 ms lets every sleep of this thread run late, as
// on a busy machine.
TEST(PageWarmerWaitTest, TheWaitEndsWhenItsTimeIsUp) {
    const std::size_t bytes = std::size_t(4) << 30;  // far more than is warmed in the wait
    void* table = allocate_table(bytes);
    ASSERT_NE(table, nullptr);
    madvise(table, bytes, MADV_NOHUGEPAGE);
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 20000000UL, 0, 0, 0), 0);
    warm_pages(table, bytes);
    const auto start = std::chrono::steady_clock::now();
    const bool finished = wait_for_warming(50);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    prctl(PR_SET_TIMERSLACK, 0UL, 0, 0, 0);
    stop_warming(table);
    release_table(table, bytes);
    EXPECT_FALSE(finished);
    EXPECT_GE(waited, 50);
    EXPECT_LT(waited, 50 + 250) << "one late sleep past the time at most, with room for a busy machine";
}

INSTANTIATE_TEST_SUITE_P(KernelAndTouch, PageWarmerTest, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "ByTouch" : "ByKernel"; });

}  // namespace
