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

        // Keys of many positions in turn, and the moves of each position in a
        // row, as the choice asks for them.
        int hits = 0;
        for (u64 key : keys) {
            const BookEntry* found = find_book_entry(key);
            EXPECT_EQ(found, first_weighted(key)) << c.index << " key " << std::hex << key;
            hits += found != nullptr;
        }
        EXPECT_GT(hits, 1000);
        for (u64 position : positions)
            for (u64 signature = 0; signature < 410; signature += 2)
                EXPECT_EQ(find_book_entry(signature << 48 | position), first_weighted(signature << 48 | position))
                    << c.index << " move " << signature;
    }
}

// Without an index a position's moves are gathered by its first lookup: what
// is added or loaded afterwards is found all the same.
TEST_F(BookTable, AScanSeesEntriesAddedAfterIt) {
    const Position& start = thread_position(0);
    script_allocations(INDEX_CASES[2].allocations);
    ASSERT_TRUE(start_book_table(4));
    ASSERT_EQ(book_index, BOOK_INDEX_NONE);
    append_book_entry(BookEntry{key_of(start, "e2e4"), 0, 0, 1});
    EXPECT_NE(find_book_entry(key_of(start, "e2e4")), nullptr);
    EXPECT_EQ(find_book_entry(key_of(start, "d2d4")), nullptr);
    append_book_entry(BookEntry{key_of(start, "d2d4"), 0, 0, 1});
    EXPECT_EQ(find_book_entry(key_of(start, "d2d4")), &book_entries[1]);
    // A new table of the same position, empty and then with another move.
    script_allocations(INDEX_CASES[2].allocations);
    ASSERT_TRUE(start_book_table(4));
    EXPECT_EQ(find_book_entry(key_of(start, "e2e4")), nullptr);
    append_book_entry(BookEntry{key_of(start, "c2c4"), 0, 0, 1});
    EXPECT_EQ(find_book_entry(key_of(start, "e2e4")), nullptr);
    EXPECT_EQ(find_book_entry(key_of(start, "c2c4")), &book_entries[0]);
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
    EXPECT_EQ(find_book_entry(1), nullptr);
    EXPECT_FALSE(start_book_table(0));
}

}  // namespace
