// The book's choice reaches the root of one search only, and what the root
// driver leaves of it in the PV store.
#include "book/book_file.h"
#include "search/pv_store.h"
#include "search/root_driver.h"
#include "tests/book/book_support.h"
#include "tests/search/search_support.h"

namespace {

using RootBookChoice = BookTest;

Move choose_stored(MoveList& list) {
    Move m = 0;
    capture_stdout([&] { m = choose_book_move_with_pv_store(list.moves, list.count, 0); });
    return m;
}

std::string text_of(Move m) {
    char buf[8];
    format_move(m, buf);
    return buf;
}

// The list the PV store holds for thread 0's position, or "-" for none.
std::string stored_list() {
    MoveList stored(std::vector<const char*>{});
    const int slot = lookup_pv_list(0, stored.moves);
    if (slot < 0) return "-";
    stored.count = pv_store_counts[slot];
    return stored.text();
}

TEST_F(RootBookChoice, TheChosenMoveOrTheReducedListIsStored) {
    set_book({{"e2e4", 0, BOOK_PREFERRED, 1}});
    MoveList list;
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose_stored(list)), "e2e4");
    EXPECT_EQ(stored_list(), "e2e4");
    EXPECT_EQ(list.count, 20);

    // Every move of the list avoided: nothing stored.
    clear_pv_store();
    set_book({{"e2e4", 0, BOOK_AVOID, 1}, {"d2d4", 0, BOOK_AVOID, 1}});
    MoveList both({"e2e4", "d2d4"});
    EXPECT_EQ(choose_stored(both), 0);
    EXPECT_EQ(pv_store_used, 0);
    // The avoided ones go; what is left is stored.
    MoveList three({"e2e4", "g1f3", "d2d4"});
    EXPECT_EQ(choose_stored(three), 0);
    EXPECT_EQ(three.text(), "g1f3");
    EXPECT_EQ(stored_list(), "g1f3");

    // An unknown position: nothing stored.
    clear_pv_store();
    set_book({{"e2e4", 0, BOOK_PREFERRED, 1}});
    set_thread_position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    MoveList bare;
    EXPECT_EQ(choose_stored(bare), 0);
    EXPECT_EQ(stored_list(), "-");
}

TEST_F(RootBookChoice, TheStoredListGivesTheOrderAndTakesTheChoice) {
    set_book({{"e2e4", 0, BOOK_PREFERRED, 1}, {"d2d4", 0, BOOK_PREFERRED, 1}});
    // A list stored for the position names d2d4 first and holds stale entries
    // that fit no board; the caller (as under "searchmoves") offers e2e4 only.
    MoveEntry stale[PV_LIST_SIZE] = {};
    stale[0] = {move_of("d2d4"), 0};
    stale[1] = {make_move_code(sq("e2"), sq("e4"), 7), 0};
    stale[2] = {move_of("e2e4"), SCORE_ILLEGAL};
    ASSERT_TRUE(store_pv_list(0, pv_store_used, stale));
    pv_store_counts[0] = 3;
    MoveList list({"e2e4"});
    for (int r = 0; r < 4; r++) {
        use_randoms({0, r});
        EXPECT_EQ(text_of(choose_stored(list)), "e2e4");
        EXPECT_EQ(list.text(), "e2e4");
    }
    EXPECT_EQ(stored_list(), "e2e4");
    EXPECT_EQ(pv_store_used, 1);

    // The stored order carries over to the caller's moves.
    set_book({{"e2e4", 0, BOOK_AVOID, 1}});
    MoveEntry order[PV_LIST_SIZE] = {};
    order[0] = {move_of("d2d4"), SCORE_ILLEGAL};
    order[1] = {move_of("g1f3"), 40};
    ASSERT_TRUE(store_pv_list(0, 0, order));
    pv_store_counts[0] = 2;
    MoveList three({"e2e4", "g1f3", "d2d4"});
    EXPECT_EQ(choose_stored(three), 0);
    EXPECT_EQ(three.text(), "d2d4 g1f3");
    EXPECT_EQ(three.moves[0].score, SCORE_ILLEGAL);
    EXPECT_EQ(stored_list(), "d2d4 g1f3");
}

TEST_F(RootBookChoice, AFullPvStoreTakesNothing) {
    set_book({{"e2e4", 0, BOOK_PREFERRED, 1}});
    pv_store_used = pv_store_slots;  // every slot taken by other positions
    MoveList list;
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose_stored(list)), "e2e4");
    EXPECT_EQ(pv_store_used, pv_store_slots);
    // And a store without slots at all.
    free_pv_store();
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose_stored(list)), "e2e4");
}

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
