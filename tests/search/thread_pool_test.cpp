// The thread pool and its helpers: growing and shrinking, idle cost, searches
// with helpers, and the split rules on a hand-built stack of thread 0.
#include "search/thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <pthread.h>

#include "board/legal.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "platform/clock.h"
#include "platform/page_warmer.h"
#include "search/helper_search.h"
#include "search/main_stack_view.h"
#include "search/search.h"
#include "tests/search/search_support.h"

namespace {

void set_threads(int n) {
    set_option_value(OPTION_THREADS, std::to_string(n).c_str());
    resize_thread_pool();
}

// Slots below thread_count hold a block and (but slot 0) a thread; the others nothing.
void expect_pool_of(int n) {
    EXPECT_EQ(thread_count, n);
    for (int i = 0; i < MAX_THREADS; i++) {
        const bool used = i < n;
        EXPECT_EQ(thread_slots[i].block != nullptr, used) << i;
        EXPECT_EQ(thread_slots[i].handle != nullptr, used && i > 0) << i;
    }
}

bool all_helpers_parked_in_join() {
    for (int i = 1; i < thread_count; i++) {
        const ThreadBlock& b = thread_block(i);
        if (thread_slots[i].parked.load() != 1 || b.ply != 0 || b.frames[0].state != FRAME_HELPER_JOIN) return false;
    }
    return true;
}

u64 helper_split_moves() {
    u64 n = 0;
    for (int i = 1; i < thread_count; i++) n += thread_block(i).split_moves;
    return n;
}

// The "bestmove" of a search's output is legal in the root position.
bool best_move_is_legal(const std::string& out) {
    const std::size_t at = out.rfind("bestmove ");
    if (at == std::string::npos) return false;
    const Move best = mv(out.c_str() + at + 9);
    Position pos = root_position;
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, list);
    for (int i = 0; i < n; i++)
        if (list[i].move == best) return true;
    return false;
}

const char* const MIDDLE_GAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9";

class ThreadPoolTest : public SearchTest {
protected:
    void SetUp() override {
        reset_search(START_FEN);
        raise_thread_limit_for_tests(MAX_THREADS);
    }
    void TearDown() override {
        set_threads(1);
        raise_thread_limit_for_tests(1);
        SearchTest::TearDown();
    }
};

TEST_F(ThreadPoolTest, GrowsAndShrinksWithoutLeavingThreadsOrBlocks) {
    ThreadBlock* const main_block = thread_slots[0].block;
    set_threads(1);
    expect_pool_of(1);
    for (int n : {2, 4, 3, 1, 3}) {
        set_threads(n);
        expect_pool_of(n);
        EXPECT_TRUE(all_helpers_parked_in_join()) << n;
    }
    EXPECT_EQ(thread_slots[0].block, main_block);
    // More than the slots hold: the pool stops at 16.
    option_table[OPTION_THREADS].current = 40;
    resize_thread_pool();
    expect_pool_of(MAX_THREADS);
    set_threads(1);
    expect_pool_of(1);
    EXPECT_EQ(thread_slots[0].block, main_block);
}

TEST_F(ThreadPoolTest, IdleHelpersUseAlmostNoProcessorTime) {
    set_threads(4);
    // The process's clock also counts a table still being warmed beside the
    // test: let that finish first.
    ASSERT_TRUE(wait_for_warming(10000));
    const u64 cpu_before = process_clock_ms();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const u64 used = process_clock_ms() - cpu_before;
    // One spinning helper alone would burn the whole 200 ms.
    EXPECT_LT(used, 40u);
}

TEST_F(ThreadPoolTest, FixedDepthSearchWithHelpersPlaysALegalMove) {
    capture_stdout([] { parse_fen(MIDDLE_GAME); });
    set_threads(3);
    // On a loaded machine a woken helper may get no processor time before a
    // search this short ends; a search from an empty table again gives it
    // another chance to split.
    for (int tries = 0; tries < 20 && helper_split_moves() == 0; tries++) {
        clear_hash();
        const std::string out = search_to_depth(7);
        EXPECT_TRUE(best_move_is_legal(out)) << out;
        EXPECT_TRUE(all_helpers_parked_in_join());
    }
    EXPECT_GT(helper_split_moves(), 0u);
    // The pool survives a second search and a shrink right after it.
    clear_hash();
    EXPECT_TRUE(best_move_is_legal(search_to_depth(5)));
    set_threads(2);
    expect_pool_of(2);
}

TEST_F(ThreadPoolTest, StopCommandSendsHelpersBackToTheirJoinState) {
    InputPipe in;
    set_threads(3);
    in.send("position fen " + std::string(MIDDLE_GAME) + "\ngo infinite\n");
    // The stop comes once this thread, which runs the search, has had 150 ms
    // more processor time: deep enough for the helpers to have split, however
    // long a loaded machine takes to give it that time.
    clockid_t search_clock;
    ASSERT_EQ(pthread_getcpuclockid(pthread_self(), &search_clock), 0);
    std::thread stopper([&in, search_clock, from = cpu_ms(search_clock)] {
        const u64 wall0 = wall_clock_ms();
        while (cpu_ms(search_clock) - from < 150 && wall_clock_ms() - wall0 < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        in.send("stop\n");
    });
    const std::string out = capture_stdout([] {
        process_input();
        process_input();
    });
    stopper.join();
    EXPECT_EQ(search_state, SEARCH_IDLE);
    EXPECT_TRUE(best_move_is_legal(out)) << out;
    EXPECT_TRUE(all_helpers_parked_in_join());
    EXPECT_GT(helper_split_moves(), 0u);
}

// Thread 0's stack by hand: the root (a PV node playing e2e4) and below it a
// zero-window node past its first moves in the picker's last stage. A helper
// block in slot 1 is driven step by step, without a thread.
class SplitRulesTest : public SearchTest {
protected:
    ThreadBlock* helper = nullptr;
    i32 margins[20];
    Position after_e4;

    void SetUp() override {
        reset_search(START_FEN);
        helper = alloc_thread_block();
        ASSERT_NE(helper, nullptr);
        helper->frames[0].state = FRAME_HELPER_JOIN;
        thread_slots[1].block = helper;
        thread_slots[1].quit.store(0);
        build_futility_margins(margins);
        relaxed_store(extension_budget, 4096);

        ThreadBlock& main = thread_block(0);
        main.pos = root_position;
        SearchFrame& root = main.frames[0];
        root = SearchFrame{};
        std::memcpy(&root.saved_key, &main.pos.key, sizeof(UndoBlock));
        root.depth = 2048;
        root.move = mv("e2e4");
        int captured;
        make_move(main.pos, root.move, captured);
        after_e4 = main.pos;

        SearchFrame& node = main.frames[1];
        node = SearchFrame{};
        std::memcpy(&node.saved_key, &main.pos.key, sizeof(UndoBlock));
        node.depth = 1280;
        node.beta = 40;
        node.node_type = 1;
        node.pick_stage = PICK_REST;
        node.move_index = 2;
        node.moves = main.move_arena;
        node.move_count = gen_moves(main.pos, node.moves);
        node.moves[0].score = -SCORE_MATE;  // thread 0's first two moves
        node.moves[1].score = -SCORE_MATE;
        node.moves[5].score = -SCORE_MATE;  // one taken from further down
        node.move = node.moves[1].move;
        main.ply = 2;
        publish_main_stack(main);

        search_state = SEARCH_THINKING;
        release_helpers();
    }
    void TearDown() override {
        park_helpers();
        thread_slots[1].parked.store(1);
        thread_slots[1].block = nullptr;
        std::free(helper);
        SearchTest::TearDown();
    }

    SearchContext context() { return SearchContext{1, helper, margins, false}; }
    const SearchFrame& main_node() { return thread_block(0).frames[1]; }
    // The child just pushed has returned: the helper takes its next move.
    i32 child_returns() {
        SearchContext ctx = context();
        helper->ply = 0;
        return helper_split_done(ctx, walk);
    }
    HelperWalk walk{0, 0};
};

TEST_F(SplitRulesTest, TakesEntriesFromTheEndDownToOneSkippingTakenOnes) {
    SearchContext ctx = context();
    std::vector<Move> taken;
    std::vector<i32> depths;
    i32 step = helper_join(ctx, walk);
    while (step == STEP_PUSHED) {
        ASSERT_EQ(helper->ply, 1);
        const SearchFrame& child = helper->frames[1];
        EXPECT_EQ(child.state, FRAME_ZW_ENTER);
        EXPECT_EQ(helper->frames[0].state, FRAME_HELPER_SPLIT_DONE);
        EXPECT_EQ(child.alpha, -40);
        EXPECT_EQ(child.beta, -39);
        EXPECT_EQ(child.node_type, -1);
        taken.push_back(helper->frames[0].move);
        depths.push_back(child.depth);
        step = child_returns();
        // The split position is restored after every move.
        if (step == STEP_PUSHED) {
            EXPECT_EQ(helper->frames[0].saved_key, after_e4.key);
        }
    }
    EXPECT_EQ(step, STEP_HELPER_WAIT);  // thread 0's stack ends below the split
    EXPECT_EQ(helper->frames[0].state, FRAME_HELPER_JOIN);
    std::vector<Move> expected;
    for (int i = main_node().move_count - 1; i >= 1; i--)
        if (i != 1 && i != 5) expected.push_back(main_node().moves[i].move);
    EXPECT_EQ(taken, expected);
    // Each quiet move at 5 plies takes one more ply of reduction than the last.
    for (std::size_t k = 0; k < depths.size(); k++)
        EXPECT_EQ(depths[k], 1280 - ONE_PLY - ONE_PLY * static_cast<i32>(k + 1)) << k;
}

TEST_F(SplitRulesTest, GivesUpWhenThreadZeroLeavesTheNode) {
    struct Case {
        const char* what;
        void (*change)(ThreadBlock& main);
    } cases[] = {
        {"key", [](ThreadBlock& m) { m.frames[1].saved_key ^= 1; }},
        {"side", [](ThreadBlock& m) { m.frames[1].saved_side ^= 1; }},
        {"ply", [](ThreadBlock& m) { m.ply = 1; }},
    };
    for (const Case& c : cases) {
        ThreadBlock& main = thread_block(0);
        const SearchFrame saved_node = main.frames[1];
        SearchContext ctx = context();
        walk = HelperWalk{0, 0};
        ASSERT_EQ(helper_join(ctx, walk), STEP_PUSHED) << c.what;
        c.change(main);
        publish_main_stack(main);
        EXPECT_EQ(child_returns(), STEP_HELPER_WAIT) << c.what;
        EXPECT_EQ(helper->frames[0].state, FRAME_HELPER_JOIN) << c.what;
        main.frames[1] = saved_node;
        main.ply = 2;
        publish_main_stack(main);
    }
}

TEST_F(SplitRulesTest, NoSplitAtShallowPvOrFreshNodes) {
    struct Case {
        const char* what;
        void (*change)(SearchFrame& node);
    } cases[] = {
        {"depth below three plies", [](SearchFrame& f) { f.depth = 767; }},
        {"PV node", [](SearchFrame& f) { f.node_type = 0; }},
        {"first move not searched", [](SearchFrame& f) { f.move_index = 0; }},
        {"killer stage", [](SearchFrame& f) { f.pick_stage = PICK_KILLERS; }},
    };
    for (const Case& c : cases) {
        ThreadBlock& main = thread_block(0);
        const SearchFrame saved_node = main.frames[1];
        c.change(main.frames[1]);
        publish_main_stack(main);
        SearchContext ctx = context();
        walk = HelperWalk{0, 0};
        EXPECT_EQ(helper_join(ctx, walk), STEP_HELPER_WAIT) << c.what;
        EXPECT_EQ(helper->ply, 0) << c.what;
        main.frames[1] = saved_node;
        publish_main_stack(main);
    }
}

TEST_F(SplitRulesTest, WaitsWithoutJoiningWhileParkedOrIdle) {
    park_helpers();
    SearchContext ctx = context();
    EXPECT_EQ(helper_join(ctx, walk), STEP_HELPER_WAIT);
    EXPECT_EQ(thread_slots[1].parked.load(), 1);
    release_helpers();
    search_state = SEARCH_IDLE;
    EXPECT_EQ(helper_join(ctx, walk), STEP_HELPER_WAIT);
    EXPECT_EQ(helper->split_moves, 0u);
}

}  // namespace
