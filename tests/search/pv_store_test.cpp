// The PV store: colour mirror, slot use, ageing and the list helpers.
#include "search/best_entry.h"
#include "search/pv_store.h"

#include "tests/search/search_support.h"

namespace {

class PvStoreTest : public SearchTest {
protected:
    MoveEntry list[PV_LIST_SIZE] = {};
    void SetUp() override { reset_search(START_FEN); }
    void set_thread_position(const char* fen) {
        capture_stdout([&] { parse_fen(fen); });
        std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    }
};

TEST_F(PvStoreTest, BlackListsComeBackMirroredForTheMirrorPosition) {
    set_thread_position("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    const Move e7e5 = make_move_code(sq("e7"), sq("e5")), e2e4 = make_move_code(sq("e2"), sq("e4"));
    list[0] = MoveEntry{e7e5, 32767};
    ASSERT_TRUE(store_pv_list(0, pv_store_used, list));
    pv_store_counts[0] = 1;
    EXPECT_EQ(pv_store_used, 1);
    MoveEntry out[PV_LIST_SIZE];
    EXPECT_EQ(lookup_pv_list(0, out), 0);
    EXPECT_EQ(out[0].move, e7e5);
    // Same key with white to move: the colour-mirrored position.
    set_thread_position("rnbqkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1");
    EXPECT_EQ(lookup_pv_list(0, out), 0);
    EXPECT_EQ(out[0].move, e2e4);
    // Storing into an existing slot does not raise the count.
    ASSERT_TRUE(store_pv_list(0, 0, list));
    EXPECT_EQ(pv_store_used, 1);
    // A slot past the capacity stores nothing.
    EXPECT_FALSE(store_pv_list(0, pv_store_slots, list));
}

TEST_F(PvStoreTest, AgeingFreesUnusedSlotsAndCompacts) {
    const char* fens[] = {START_FEN, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"};
    for (const char* fen : fens) {
        set_thread_position(fen);
        list[0].move = 1;
        ASSERT_TRUE(store_pv_list(0, pv_store_used, list));
    }
    EXPECT_EQ(pv_store_used, 3);
    age_pv_store();
    EXPECT_EQ(pv_store_used, 3);
    // Only the last position is used again; the other two go at the next ageing.
    MoveEntry out[PV_LIST_SIZE];
    EXPECT_EQ(lookup_pv_list(0, out), 2);
    age_pv_store();
    EXPECT_EQ(pv_store_used, 1);
    EXPECT_EQ(lookup_pv_list(0, out), 0);
    age_pv_store();
    age_pv_store();
    EXPECT_EQ(pv_store_used, 0);
    EXPECT_EQ(lookup_pv_list(0, out), -1);
}

TEST_F(PvStoreTest, ListHelpers) {
    MoveEntry l[4] = {{10, 5}, {11, 9}, {12, 9}, {13, 1}};
    EXPECT_EQ(find_move_index(l, 4, 12), 2);
    EXPECT_EQ(find_move_index(l, 4, 99), 0);
    EXPECT_EQ(find_move_index(l, 2, 12), 0);
    select_best_entry(4, l, 0);
    EXPECT_EQ(l[0].move, 11);  // the first of equal scores
    select_best_entry(4, l, 1);
    EXPECT_EQ(l[1].move, 12);
}

}  // namespace
