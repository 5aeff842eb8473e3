#include "search/best_entry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The wide scan must pick the same entry as the plain one for every length,
// start and mix of scores: many ties, the extremes of the score range.
TEST(BestEntryTest, WideScanPicksWhatThePlainScanPicks) {
    std::mt19937 rng(20261216);
    const int ranges[] = {1, 3, 65536};
    MoveEntry list[MAX_MOVES];
    int checked = 0;
    for (int range : ranges)
        for (int count = 1; count <= MAX_MOVES; count++)
            for (int trial = 0; trial < 4; trial++) {
                for (int k = 0; k < count; k++) {
                    const int v = static_cast<int>(rng() % static_cast<unsigned>(range));
                    const int score = range == 65536 ? v - 32768 : v - 1;
                    list[k] = MoveEntry{static_cast<u16>(rng()), static_cast<i16>(score)};
                }
                if (trial == 3) list[count - 1].score = 32767;  // the best entry last
                const int i = static_cast<int>(rng() % static_cast<unsigned>(count));
                ASSERT_EQ(best_entry_index(list, i, count), best_entry_index_scalar(list, i, count))
                    << "count " << count << " start " << i << " range " << range;
                checked++;
            }
    EXPECT_GT(checked, 3000);
}

TEST(BestEntryTest, FirstOfEqualScoresAndNothingOutsideTheRange) {
    MoveEntry list[20];
    for (int k = 0; k < 20; k++) list[k] = MoveEntry{static_cast<u16>(k), static_cast<i16>(k == 0 || k == 19 ? 90 : -5)};
    list[4].score = 7;
    list[13].score = 7;
    EXPECT_EQ(best_entry_index(list, 1, 19), 4);   // 13 ties with 4; entry 19 lies outside
    EXPECT_EQ(best_entry_index(list, 5, 19), 13);
    EXPECT_EQ(best_entry_index(list, 14, 19), 14);
    EXPECT_EQ(best_entry_index(list, 1, 20), 19);
    select_best_entry(19, list, 1);
    EXPECT_EQ(list[1].move, 4);
    EXPECT_EQ(list[4].move, 1);
}

}  // namespace
