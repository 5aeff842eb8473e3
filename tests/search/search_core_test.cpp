// The state machine driven directly on hand-set frames: quiescence nodes, the
// ply limit, the staged picker, history arithmetic and the frame rules.
#include <vector>

#include "board/captures.h"
#include "board/legal.h"
#include "board/see.h"
#include "eval/tables.h"
#include "search/pv_store.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "search/history.h"
#include "search/node_steps.h"
#include "search/search.h"
#include "tests/search/search_support.h"

namespace {

class SearchCoreTest : public SearchNodeTest {
protected:
    // The score the node returned to the frame below it (FRAME_EXIT returns it as is).
    i32 run() {
        node_count = qnode_count = 0;
        return search(0);
    }
};

TEST_F(SearchCoreTest, QuiescenceStandPatAndChecks) {
    // Stand pat at beta generates nothing.
    const char* quiet = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
    SearchFrame& f = node_at(quiet, 1, FRAME_QS_ENTER, -500, -400);
    f.move_count = 77;
    const i32 eval = eval_lazy(pos(), -500, -400);
    EXPECT_EQ(run(), eval);
    EXPECT_EQ(block().frames[1].move_count, 77);

    // In check with qs_checks already set: a draw, although evasions exist.
    const char* check = "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1";
    SearchFrame& g = node_at(check, 2, FRAME_QS_ENTER, -1000, 1000);
    g.qs_checks = 1;
    EXPECT_EQ(run(), 0);
    // Mated with no evasion, whatever the counter says.
    SearchFrame& h = node_at("4k3/8/8/8/8/8/5PPP/r5K1 w - - 0 1", 2, FRAME_QS_ENTER, -32000, 32000);
    h.qs_checks = 1;
    EXPECT_EQ(run(), 2 - SCORE_MATE);
}

TEST_F(SearchCoreTest, QuiescenceExchangePruning) {
    // The bishop can take a pawn defended by a pawn; the b-pawn can take it too.
    const char* fen = "4k3/8/3p4/2p5/1P1B4/8/8/4K3 w - - 0 1";
    const Move bxc5 = make_move_code(sq("d4"), sq("c5"));
    node_at(fen, 1, FRAME_QS_ENTER, -32000, 32000);
    const i32 eval = eval_lazy(pos(), -32000, 32000);
    MoveEntry list[MAX_MOVES];
    const int n = gen_captures(pos(), list, pos().occupied[BLACK]);
    const i32 listed = list[find_move_index(list, n, bxc5)].score;
    const i32 exchanged = listed + compute_see(pos(), bxc5) - see_value[PAWN];
    ASSERT_LT(eval + exchanged + 50, eval) << "the fixture needs a losing bishop capture";
    auto bishop_entry = [&] {
        const SearchFrame& f = block().frames[1];
        return f.moves[find_move_index(f.moves, f.move_count, bxc5)].score;
    };
    // Alpha within reach: the exchange value replaces the victim's, and the
    // capture is skipped; the pawn capture is searched (one child).
    node_at(fen, 1, FRAME_QS_ENTER, eval - 1, eval + 1);
    run();
    EXPECT_EQ(bishop_entry(), exchanged);
    // Alpha out of reach of even the listed value: no exchange is computed.
    node_at(fen, 1, FRAME_QS_ENTER, eval + listed + 60, eval + listed + 100);
    run();
    EXPECT_EQ(bishop_entry(), listed);
    EXPECT_GE(qnode_count, 2u) << "the pawn capture is always searched";
}

TEST_F(SearchCoreTest, PlyLimitReturnsAlphaWithoutWritingPastTheStack) {
    SearchFrame& f = node_at("4k3/8/8/8/8/8/8/4K2R w - - 0 1", MAX_PLY, FRAME_QS_ENTER, -55, 40);
    f.best_move = 1234;
    EXPECT_EQ(run(), -55);
    EXPECT_EQ(block().frames[MAX_PLY].best_move, 0);
    EXPECT_EQ(node_count, 0u);
    // A capture sequence started near the limit runs into it and ends there.
    node_at("1r1r1r1r/P1P1P1P1/8/8/8/8/8/k6K w - - 0 1", MAX_PLY - 4, FRAME_QS_ENTER, -32000, 32000);
    run();
    EXPECT_EQ(block().ply, MAX_PLY - 5);  // back at the frame below the start
    SearchFrame& z = node_at("7k/8/8/8/8/8/8/K7 w - - 0 1", MAX_PLY - 1, FRAME_ZW_ENTER, 0, 1, 4 * ONE_PLY);
    (void)z;
    run();  // its children are pushed as the ply-limit step
    SUCCEED();
}

TEST_F(SearchCoreTest, PinnedPieceMoveNeverRaisesAlpha) {
    // The e-file knight is pinned; taking the queen would be worth a lot.
    SearchFrame& f = node_at("4r1k1/8/8/8/3q4/8/4N3/4K3 w - - 0 1", 1, FRAME_ZW_ENTER, 0, 1, ONE_PLY);
    (void)f;
    const i32 s = run();
    EXPECT_LT(s, 1);
    EXPECT_NE(block().frames[1].best_move, make_move_code(sq("e2"), sq("d4")));
}

TEST_F(SearchCoreTest, PickerStages) {
    auto serve_all = [&](SearchFrame& f, std::vector<std::pair<Move, int>>& served) {
        while (next_move(0, pos(), f, futility_margins)) {
            served.push_back({f.move, f.pick_stage});
            f.moves[f.move_index].score = -SCORE_MATE;
        }
    };
    auto prepare = [&](const char* fen, Move hash_move) -> SearchFrame& {
        SearchFrame& f = node_at(fen, 1, FRAME_ZW_ENTER, 0, 1, 3 * ONE_PLY);
        block().frames[0].moves = block().move_arena + 64;
        block().frames[0].move_count = 0;
        open_frame(block(), f);
        f.move_count = 255;
        f.pick_stage = PICK_START;
        f.best_move = hash_move;
        if (hash_move) f.moves[0] = MoveEntry{hash_move, 0};
        f.pick_end = hash_move ? 1 : 0;
        f.move_index = -1;
        build_futility_margins();
        return f;
    };
    const char* fen = "4k3/8/8/3p4/8/8/8/3QK1N1 w - - 0 1";
    const Move qxd5 = make_move_code(sq("d1"), sq("d5")), ng1f3 = make_move_code(sq("g1"), sq("f3"));
    // A hash move that cuts off is served before anything is generated.
    SearchFrame& a = prepare(fen, ng1f3);
    ASSERT_TRUE(next_move(0, pos(), a, futility_margins));
    EXPECT_EQ(a.move, ng1f3);
    EXPECT_EQ(a.move_count, 255);

    // Queen takes a defended pawn: not a good capture, served at the last stage.
    const char* defended = "4k3/2p5/3p4/8/8/8/8/3QK1N1 w - - 0 1";
    const Move qxd6 = make_move_code(sq("d1"), sq("d6"));
    std::vector<std::pair<Move, int>> served;
    serve_all(prepare(defended, 0), served);
    bool seen = false;
    for (auto& [m, stage] : served)
        if (m == qxd6) {
            seen = true;
            EXPECT_EQ(stage, PICK_REST);
        }
    EXPECT_TRUE(seen);
    (void)qxd5;

    // A killer equal to the hash move is served once; a stale killer never.
    block().killers[1][0] = ng1f3;
    block().killers[1][1] = make_move_code(sq("a2"), sq("a4"));  // no such pawn
    served.clear();
    SearchFrame& k = prepare(fen, ng1f3);
    serve_all(k, served);
    int times = 0;
    for (auto& [m, stage] : served) {
        times += m == ng1f3;
        EXPECT_NE(m, block().killers[1][1]);
    }
    EXPECT_EQ(times, 1);
    MoveEntry legal[MAX_MOVES];
    EXPECT_EQ(served.size(), static_cast<std::size_t>(gen_legal_moves(0, pos(), legal)));
}

TEST_F(SearchCoreTest, HistoryArithmeticAtItsClamps) {
    init_search_engine_once();
    const Move m = make_move_code(sq("g1"), sq("f3"));
    i16& h = history_table[sq("g1") * 64 + sq("f3")];
    struct Case {
        i16 before;
        bool penalty;
        i16 after;
    } cases[] = {{32000, false, 32000}, {31998, false, 32000}, {-10, false, -2}, {-10, true, -2},
                 {-32000, true, -32000 / 2 + 3}, {0, true, 5}};
    for (const Case& c : cases) {
        h = c.before;
        if (c.penalty) history_penalty(m);
        history_bonus(m);
        EXPECT_EQ(h, c.after) << c.before << (c.penalty ? " penalty+bonus" : " bonus");
    }
    h = -32000;
    history_penalty(m);
    EXPECT_EQ(h, -32000);
    init_history_table();
}

TEST_F(SearchCoreTest, ExtensionsStayWithinTheBudget) {
    SearchFrame f{};
    extension_budget = 512;
    struct Case {
        i32 ext_sum;
        int replies;
        i32 gained;
    } cases[] = {{412, 2, 100}, {512, 1, 0}, {0, 1, 448}, {0, 3, 320}, {0, 4, 256}, {0, 0, 256}};
    for (const Case& c : cases) {
        f.depth = 1000;
        f.ext_sum = c.ext_sum;
        extend_for_replies(f, c.replies);
        add_extension(f, ONE_PLY);
        EXPECT_EQ(f.depth - 1000, c.gained) << c.ext_sum << "/" << c.replies;
    }
    f.depth = 1000;
    f.ext_sum = 512;
    add_extension(f, -256);
    EXPECT_EQ(f.depth, 744);
}

TEST_F(SearchCoreTest, FinishedSearchLeavesTheRootPosition) {
    reset_search("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
    search_to_depth(5);
    EXPECT_EQ(block().ply, 0);
    EXPECT_EQ(pos().key, root_position.key);
    EXPECT_EQ(std::memcmp(pos().board, root_position.board, sizeof(pos().board)), 0);
    EXPECT_EQ(move_text(best_move), "h5f7");
    EXPECT_GT(best_score, 30000);
}

}  // namespace
