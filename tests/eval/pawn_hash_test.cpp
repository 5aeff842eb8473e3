/*
 * Tests the pawn hash table as used by the pawn-structure evaluation: allocation and sizing, store
 * and probe with a check word, slot overwrite, clearing, and the use counter pawn_hash_used. The
 * fixture allocates a default-size table before each test and frees it afterwards, with
 * search_state set to idle. The tests rely on one rule: eval_pawn_structure reads the table in any
 * state but stores only while search_state is SEARCH_THINKING.
 */
#include "eval/pawn_hash.h"

#include <gtest/gtest.h>

#include "eval/pawn_structure.h"
#include "core/search_state.h"
#include "tests/eval/term_support.h"

namespace {

class PawnHash : public ::testing::Test {
protected:
    void SetUp() override {
        init_term_defaults();
        pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
        alloc_pawn_hash();
        search_state = SEARCH_IDLE;
    }
    // Resetting the globals leaves no table behind for later tests, which could otherwise get hits
    // instead of computed terms.
    void TearDown() override {
        free_pawn_hash();
        pawn_hash_bytes = 0;
        pawn_hash_used = 0;
        search_state = SEARCH_IDLE;
    }
};

// set_pawn_maps has to run before eval_pawn_structure, which reads the maps it fills.
Position with_pawn_maps(const char* fen) {
    Position p = term_position(fen);
    set_pawn_maps(p);
    return p;
}

// The pawn-structure tests give this position -55 middlegame and -50 endgame, which the stored
// pair below is compared against.
const char* const TRIPLED = "4k3/8/8/8/4P3/4P3/3PPP2/4K3 w - - 0 1";

TEST_F(PawnHash, AllocationGivesAnEmptyMegabyte) {
    ASSERT_NE(pawn_hash, nullptr);
    // A mask of 65535 means 65536 slots, indexed by key & pawn_hash_mask as in the torn-entry
    // test.
    EXPECT_EQ(pawn_hash_mask, 65535u);
    EXPECT_EQ(pawn_hash_used, 0u);
    i32 mg = 1, eg = 1;
    // On a miss the output references keep their old values (mg stays 1).
    EXPECT_FALSE(probe_pawn_hash(0x123456789abcdefULL, mg, eg));
    EXPECT_EQ(mg, 1);
}

TEST_F(PawnHash, StoreProbeAndClear) {
    const u64 key = 0xfedcba9876543210ULL;
    store_pawn_hash(key, -37, 12);
    EXPECT_EQ(pawn_hash_used, 1u);
    i32 mg = 0, eg = 0;
    ASSERT_TRUE(probe_pawn_hash(key, mg, eg));
    EXPECT_EQ(mg, -37);
    EXPECT_EQ(eg, 12);
    // Same slot, other key: the check word tells them apart.
    EXPECT_FALSE(probe_pawn_hash(key ^ (u64(1) << 40), mg, eg));
    // Overwriting an occupied slot does not count as a new entry.
    store_pawn_hash(key ^ (u64(1) << 40), 5, 5);
    EXPECT_EQ(pawn_hash_used, 1u);
    // Each slot holds one entry, so the overwrite has evicted the first key.
    EXPECT_FALSE(probe_pawn_hash(key, mg, eg));

    store_pawn_hash(key, -37, 12);
    clear_pawn_hash();
    EXPECT_EQ(pawn_hash_used, 0u);
    EXPECT_FALSE(probe_pawn_hash(key, mg, eg));
}

TEST_F(PawnHash, TornEntryMisses) {
    const u64 key = 0x0123456789abcdefULL;
    store_pawn_hash(key, 20, -20);
    // Changing the stored eg without updating the check word must make the probe miss, so the
    // check covers the stored pair and not only the key.
    pawn_hash[key & pawn_hash_mask].eg = -21;
    i32 mg = 0, eg = 0;
    EXPECT_FALSE(probe_pawn_hash(key, mg, eg));
}

// Outside a search the value is computed and nothing is stored; while thinking, the first call
// stores and the second call hits without adding an entry.
TEST_F(PawnHash, EvaluationStoresOnlyDuringASearch) {
    Position p = with_pawn_maps(TRIPLED);
    eval_pawn_structure(p);
    EXPECT_EQ(pawn_hash_used, 0u);
    i32 mg = 0, eg = 0;
    EXPECT_FALSE(probe_pawn_hash(p.pawn_key, mg, eg));

    search_state = SEARCH_THINKING;
    eval_pawn_structure(p);
    EXPECT_EQ(pawn_hash_used, 1u);
    ASSERT_TRUE(probe_pawn_hash(p.pawn_key, mg, eg));
    EXPECT_EQ(mg, -55);
    EXPECT_EQ(eg, -50);
    eval_pawn_structure(p);
    EXPECT_EQ(pawn_hash_used, 1u);
}

TEST_F(PawnHash, HitReturnsTheStoredPairAlsoOutsideASearch) {
    Position p = with_pawn_maps(TRIPLED);
    // A pair no computation gives: only the table can have supplied it.
    store_pawn_hash(p.pawn_key, 321, -123);
    for (u8 state : {SEARCH_IDLE, SEARCH_THINKING}) {
        search_state = state;
        // The fields are zeroed first, so the expected values can only come from this call.
        p.e.pawn_mg = p.e.pawn_eg = 0;
        eval_pawn_structure(p);
        EXPECT_EQ(p.e.pawn_mg, 321);
        EXPECT_EQ(p.e.pawn_eg, -123);
    }
    // A different structure misses and is computed.
    Position q = with_pawn_maps("4k3/8/8/8/3P4/8/8/4K3 w - - 0 1");
    eval_pawn_structure(q);
    // -15 is the computed isolated-pawn score for d4, so no stale entry answered for this key.
    EXPECT_EQ(q.e.pawn_mg, -15);
}

TEST_F(PawnHash, WithoutATableEveryCallComputes) {
    // Freeing sets the mask to 0, which probe and store treat as no table.
    free_pawn_hash();
    EXPECT_EQ(pawn_hash_mask, 0u);
    search_state = SEARCH_THINKING;
    Position p = with_pawn_maps(TRIPLED);
    eval_pawn_structure(p);
    EXPECT_EQ(p.e.pawn_mg, -55);
    EXPECT_EQ(pawn_hash_used, 0u);
    clear_pawn_hash();  // absent table: nothing to do
}

TEST_F(PawnHash, SizeTooSmallForOneEntryGivesNoTable) {
    // A size smaller than one entry leaves no table at all, and a store then counts nothing.
    pawn_hash_bytes = 8;
    alloc_pawn_hash();
    EXPECT_EQ(pawn_hash, nullptr);
    EXPECT_EQ(pawn_hash_mask, 0u);
    store_pawn_hash(1, 1, 1);
    EXPECT_EQ(pawn_hash_used, 0u);
}

TEST_F(PawnHash, ReallocationEmptiesTheTable) {
    store_pawn_hash(99, 1, 2);
    // Allocating again over an existing table starts empty and forgets key 99.
    alloc_pawn_hash();
    EXPECT_EQ(pawn_hash_used, 0u);
    i32 mg = 0, eg = 0;
    EXPECT_FALSE(probe_pawn_hash(99, mg, eg));
}

}  // namespace
