// The evaluation and the search run at every node and must not touch the heap. The
// test binary counts every operator new; a round of evaluations over a list
// of positions, with the pawn hash filled as in a search, must count none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/pieces.h"
#include "eval/pawn_hash.h"
#include "core/search_state.h"
#include "search/search.h"
#include "tests/eval/eval_support.h"
#include "tests/search/search_support.h"

namespace {
long heap_allocations = 0;
}  // namespace

// Kept out of line, so that the compiler never sees a free() of memory it
// knows came from operator new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    heap_allocations++;
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(EvalNoAllocation, EvaluationUsesNoHeap) {
    init_eval_defaults();
    pawn_hash_bytes = PAWN_HASH_DEFAULT_BYTES;
    alloc_pawn_hash();
    std::vector<Position> positions;
    std::ifstream in(std::string(TARN_TEST_DATA) + "/eval_positions.fen");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) positions.push_back(position_of(line.c_str()));
    ASSERT_GE(positions.size(), 20u);

    const u8 saved_state = search_state;
    search_state = SEARCH_THINKING;
    const long before = heap_allocations;
    long sum = 0;
    for (int round = 0; round < 2; round++)  // the second round hits the pawn hash
        for (Position& p : positions) {
            sum += eval_approx(p);
            sum += evaluate(p);
            sum += eval_lazy(p, -50, 50);
            sum += eval_passed_pawns(p) + eval_piece_attacks(p, WHITE) + eval_king_safety(p);
            sum += is_known_draw(p);
        }
    const long allocations = heap_allocations - before;
    search_state = saved_state;
    free_pawn_hash();
    pawn_hash_bytes = 0;
    pawn_hash_used = 0;

    EXPECT_EQ(allocations, 0) << sum;
}

}  // namespace

namespace {

// The search's own path, below the root: the state machine, the picker, the
// table probes and stores, quiescence and the node evaluations.
TEST(SearchNoAllocation, SearchUsesNoHeap) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    long allocations = 0;
    u64 nodes = 0;
    for (const char* fen : fens) {
        set_up_node(fen, 1, FRAME_PV_ENTER, -32000, 32000, 5 * ONE_PLY);
        go_flags = GO_NODES;
        limit_nodes = 60000;  // below the first input poll
        node_count = qnode_count = 0;
        const long before = heap_allocations;
        search(0);
        allocations += heap_allocations - before;
        nodes += node_count;
    }
    search_state = SEARCH_IDLE;
    EXPECT_GT(nodes, 10000u);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
