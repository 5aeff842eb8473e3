#include "book/book_table.h"

#include <random>

#include "tests/book/book_support.h"

namespace {

using BookTable = BookTest;

constexpr u64 POSITION_BITS = 0xFFFFFFFFFFFFULL;

// The first entry of key with a nonzero weight, walking the book in order.
const BookEntry* first_weighted(u64 key) {
    for (i32 i = 0; i < book_count; i++)
        if (book_entries[i].key == key && book_entries[i].weight != 0) return &book_entries[i];
    return nullptr;
}

// Entries of a few positions with many moves each, every key repeated with
// weights of 0 and more in any order, and keys of other positions among them.
std::vector<BookEntry> crowded_entries(const std::vector<u64>& positions) {
    std::mt19937_64 random(7);
    std::vector<BookEntry> entries;
    for (int i = 0; i < 5000; i++) {
        const u64 signature = random() % 400;
        const u64 position = i % 4 == 3 ? random() & POSITION_BITS : positions[random() % positions.size()];
        entries.push_back(BookEntry{signature << 48 | position, static_cast<i16>(i), 0, static_cast<u8>(random() % 3)});
    }
    return entries;
}

TEST_F(BookTable, EveryIndexFindsTheFirstWeightedEntryOfAKey) {
    const std::vector<u64> positions = {0x123456789ABCULL, 0xFEDCBA987654ULL, 0x000000000001ULL};
    const std::vector<BookEntry> entries = crowded_entries(positions);
    // Every key of the book, once or twice, and keys it does not hold.
    std::vector<u64> keys;
    for (std::size_t i = 0; i < entries.size(); i += 2) keys.push_back(entries[i].key);
    for (u64 signature = 400; signature < 410; signature++) keys.push_back(signature << 48 | positions[0]);
    keys.push_back(0);

    for (const IndexCase& c : INDEX_CASES) {
        script_allocations(c.allocations);
        ASSERT_TRUE(start_book_table(static_cast<i32>(entries.size())));
        EXPECT_EQ(book_index, c.index);
        for (const BookEntry& e : entries) append_book_entry(e);
        ASSERT_EQ(book_count, static_cast<i32>(entries.size()));

        // All keys in one call, of many positions, and the moves of each
        // position on their own, as the choice asks.
        std::vector<const BookEntry*> found(keys.size());
        find_book_entries(keys.data(), static_cast<int>(keys.size()), found.data());
        int hits = 0;
        for (std::size_t j = 0; j < keys.size(); j++) {
            EXPECT_EQ(found[j], first_weighted(keys[j])) << c.index << " key " << std::hex << keys[j];
            hits += found[j] != nullptr;
        }
        EXPECT_GT(hits, 1000);
        for (u64 position : positions) {
            std::vector<u64> moves;
            for (u64 signature = 0; signature < 410; signature += 2) moves.push_back(signature << 48 | position);
            std::vector<const BookEntry*> by_move(moves.size());
            find_book_entries(moves.data(), static_cast<int>(moves.size()), by_move.data());
            for (std::size_t j = 0; j < moves.size(); j++)
                EXPECT_EQ(by_move[j], first_weighted(moves[j])) << c.index << " move " << j;
        }
    }
}

TEST_F(BookTable, NoTableWithoutRoomForTheEntries) {
    script_allocations({false, true});
    EXPECT_FALSE(start_book_table(100));
    EXPECT_EQ(book_entries, nullptr);
    EXPECT_EQ(book_count, 0);
    // Nothing is added to a table that is not there, and nothing is found.
    append_book_entry(BookEntry{1, 0, 0, 1});
    add_book_entry(thread_position(0), move_of("e2e4"), BOOK_PREFERRED);
    EXPECT_EQ(book_count, 0);
    const u64 key = 1;
    const BookEntry stale{};
    const BookEntry* found = &stale;
    find_book_entries(&key, 1, &found);
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(start_book_table(0));
}

}  // namespace
