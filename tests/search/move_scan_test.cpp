#include "search/move_scan.h"

#include <gtest/gtest.h>

#include <random>

namespace {

MoveEntry entry(int from, int to, int promotion) {
    return MoveEntry{static_cast<Move>(from | to << 6 | promotion << 12), 0};
}

// The wide scans must mark exactly the entries the plain ones mark, for
// targets in both halves of the board and every lane.
TEST(MoveScanTest, WideScansMarkWhatThePlainScansMark) {
    std::mt19937_64 rng(161226);
    MoveEntry list[8];
    for (int trial = 0; trial < 4000; trial++) {
        for (MoveEntry& e : list)
            e = entry(static_cast<int>(rng() % 64), static_cast<int>(rng() % 64), rng() % 5 == 0 ? 1 + rng() % 4 : 0);
        const u64 targets = rng() & rng();
        ASSERT_EQ(target_or_promotion_mask(list, 8, targets), target_or_promotion_mask_scalar(list, 8, targets));
        const Move a = list[rng() % 8].move, b = static_cast<Move>(rng());
        const int from = trial % 3 == 0 ? -1 : static_cast<int>(rng() % 64);
        for (bool match : {true, false})
            ASSERT_EQ(move_or_origin_mask(list, 8, match, a, b, from),
                      move_or_origin_mask_scalar(list, 8, match, a, b, from));
    }
}

TEST(MoveScanTest, MasksMarkTheRightEntries) {
    // h1 is square 0, a8 square 63: one target in each half of the board.
    const u64 targets = (u64(1) << 5) | (u64(1) << 40);
    const MoveEntry list[8] = {entry(8, 16, 0), entry(1, 5, 0),  entry(50, 58, 3), entry(12, 40, 0),
                               entry(12, 41, 0), entry(30, 39, 0), entry(2, 4, 0),  entry(3, 40, 0)};
    EXPECT_EQ(target_or_promotion_mask(list, 8, targets), 0b10001110u);
    EXPECT_EQ(target_or_promotion_mask(list, 3, targets), 0b110u);
    EXPECT_EQ(move_or_origin_mask(list, 8, true, list[6].move, list[0].move, 12), 0b01011001u);
    EXPECT_EQ(move_or_origin_mask(list, 8, false, list[6].move, list[0].move, 12), 0b00011000u);
    EXPECT_EQ(move_or_origin_mask(list, 8, false, 0, 0, -1), 0u);
}

}  // namespace
