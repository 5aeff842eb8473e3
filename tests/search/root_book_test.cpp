// The book's choice reaches the root of one search only.
#include "book/book_file.h"
#include "search/pv_store.h"
#include "tests/book/book_support.h"
#include "tests/search/search_support.h"

namespace {

TEST_F(SearchTest, BookChoiceHoldsForItsOwnSearchOnly) {
    reset_search(START_FEN);
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    reset_book();
    set_book({{"g1f3", 0, BOOK_PREFERRED, 1}});
    // An untimed search with an engine side searches the book move alone.
    engine_side = WHITE;
    search_to_depth(3);
    EXPECT_EQ(move_text(best_move), "g1f3");
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    MoveEntry stored[PV_LIST_SIZE];
    const int slot = lookup_pv_list(0, stored);
    EXPECT_TRUE(slot < 0 || pv_store_counts[slot] == 0) << "the store holds no book list";
    // Without the book the next search of the position sees every move.
    reset_book();
    search_to_depth(3);
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    const int again = lookup_pv_list(0, stored);
    ASSERT_GE(again, 0);
    EXPECT_EQ(pv_store_counts[again], 20);
    engine_side = NO_ENGINE_SIDE;
}

}  // namespace
