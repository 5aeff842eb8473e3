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
#include "board/history.h"
#include "search/node_steps.h"
#include "search/search.h"
#include "tests/search/search_support.h"

namespace {

class SearchCoreTest : public SearchNodeTest {
protected:
    struct Served {
        Move move;
        int stage;
        i32 score;
    };
    // A zero-window frame at ply 1 ready for its picker, as the node's move
    // loop leaves it; reading threat set by the caller.
    SearchFrame& picker_node(const char* fen, Move hash_move, i32 depth = 3 * ONE_PLY, i32 beta = 1) {
        SearchFrame& f = node_at(fen, 1, FRAME_ZW_ENTER, 0, beta, depth);
        open_frame(block(), f);
        f.move_count = 255;
        f.approx_eval = SCORE_NONE;
        f.pick_stage = PICK_START;
        f.best_move = hash_move;
        if (hash_move) f.moves[0] = MoveEntry{hash_move, 0};
        f.pick_end = hash_move ? 1 : 0;
        f.move_index = -1;
        build_futility_margins();
        return f;
    }
    std::vector<Served> serve_all(SearchFrame& f) {
        std::vector<Served> served;
        while (next_move(0, pos(), f, futility_margins)) {
            served.push_back({f.move, f.pick_stage, f.moves[f.move_index].score});
            f.moves[f.move_index].score = -SCORE_MATE;
        }
        return served;
    }
    static const Served* find(const std::vector<Served>& served, Move m) {
        for (const Served& s : served)
            if (s.move == m) return &s;
        return nullptr;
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

    // In check with qs_checks already set: a draw, although an evasion exists
    // (Kf1, which leaves white a rook and a knight down).
    const char* check = "4k3/8/8/8/8/2n5/4r3/4K3 w - - 0 1";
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
    // Without the pawn the losing bishop capture is the only capture: skipped,
    // the node searches no child.
    node_at("4k3/8/3p4/2p5/3B4/8/8/4K3 w - - 0 1", 1, FRAME_QS_ENTER, -32000, 32000);
    const i32 alone = eval_lazy(pos(), -32000, 32000);
    node_at("4k3/8/3p4/2p5/3B4/8/8/4K3 w - - 0 1", 1, FRAME_QS_ENTER, alone - 1, alone + 1);
    run();
    EXPECT_EQ(qnode_count, 1u);
}

TEST_F(SearchCoreTest, QuiescenceStandPatRaisesAlphaButNotInCheck) {
    // Not in check the stand pat raises alpha: the one capture is searched
    // with the window closed at the static evaluation.
    node_at("4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", 1, FRAME_QS_ENTER, -1000, 1000);
    const i32 eval = eval_lazy(pos(), -1000, 1000);
    ASSERT_GT(eval, -1000);
    run();
    EXPECT_EQ(block().frames[2].beta, -eval) << "the child's window";
    // In check there is no stand pat: taking the checking queen is searched
    // although the static evaluation already reaches beta.
    node_at("4k3/8/8/8/8/8/3q4/3QK2R w - - 0 1", 1, FRAME_QS_ENTER, -100, 100);
    const i32 ahead = eval_lazy(pos(), -100, 100);
    ASSERT_GE(ahead, 100);
    EXPECT_GT(run(), ahead);
    // In check every evasion loses the queen on h5: the node keeps its
    // static evaluation as its best.
    node_at("4k3/5b2/8/7Q/8/3n4/8/4K3 w - - 0 1", 1, FRAME_QS_ENTER, -1000, 1000);
    const i32 before = eval_lazy(pos(), -1000, 1000);
    EXPECT_EQ(run(), before);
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
    // A zero-window node at ply 99 pushes its children as the ply-limit step:
    // each returns its alpha, so the first move meets beta. Only the node
    // itself is counted. White has no piece for a null move and is lost.
    node_at("k7/q7/8/8/8/8/7P/7K w - - 0 1", MAX_PLY - 1, FRAME_ZW_ENTER, 0, 50, 4 * ONE_PLY);
    EXPECT_EQ(run(), 50);
    EXPECT_EQ(node_count, 1u);
    EXPECT_EQ(block().frames[MAX_PLY].best_move, 0);
}

TEST_F(SearchCoreTest, IllegalPositionsScoreIllegalWithoutBeingCounted) {
    // Black in check passes the move: white to move attacks the black king.
    const char* check = "4k3/8/8/8/8/8/8/4RK2 b - - 0 1";
    for (const auto& [ply, state] : {std::pair{1, FRAME_ZW_ENTER}, {1, FRAME_QS_ENTER}, {MAX_PLY, FRAME_QS_ENTER}}) {
        node_at(check, ply, state, -100, 100, 3 * ONE_PLY);
        make_null_move(pos());
        EXPECT_EQ(run(), SCORE_ILLEGAL) << "ply " << ply << " state " << state;
        EXPECT_EQ(node_count, 0u) << "ply " << ply << " state " << state;
    }
    // Stalemate by pseudo-legal moves: every king move is illegal, so the
    // zero-window node has searched nothing and scores a draw, not a mate.
    node_at("4k3/8/8/8/8/p7/P1q5/K7 w - - 0 1", 1, FRAME_ZW_ENTER, 0, 1, ONE_PLY);
    EXPECT_EQ(run(), 0);
}

TEST_F(SearchCoreTest, PinnedPieceMoveNeverRaisesAlpha) {
    // The e-file knight is pinned. Taking the queen would leave white only a
    // knight against a rook, well above beta; every legal move leaves white
    // a queen behind, well below it. With a quiescence child and with a
    // zero-window child the capture's -32767 never reaches beta.
    const char* fen = "4r1k1/8/8/8/3q4/8/4N3/4K3 w - - 0 1";
    const Move nxd4 = make_move_code(sq("e2"), sq("d4"));
    for (const i32 depth : {ONE_PLY, 3 * ONE_PLY}) {
        node_at(fen, 1, FRAME_ZW_ENTER, 0, -400, depth);
        EXPECT_LT(run(), -400) << depth;
        EXPECT_NE(block().frames[1].best_move, nxd4) << depth;
    }
}

TEST_F(SearchCoreTest, PickerStages) {
    const char* fen = "4k3/8/8/3p4/8/8/8/3QK1N1 w - - 0 1";
    const Move ng1f3 = make_move_code(sq("g1"), sq("f3"));
    // A hash move that cuts off is served before anything is generated.
    SearchFrame& a = picker_node(fen, ng1f3);
    ASSERT_TRUE(next_move(0, pos(), a, futility_margins));
    EXPECT_EQ(a.move, ng1f3);
    EXPECT_EQ(a.move_count, 255);

    // Queen takes a defended pawn: not a good capture, served at the last stage.
    const char* defended = "4k3/2p5/3p4/8/8/8/8/3QK1N1 w - - 0 1";
    const Move qxd6 = make_move_code(sq("d1"), sq("d6"));
    std::vector<Served> served = serve_all(picker_node(defended, 0));
    ASSERT_NE(find(served, qxd6), nullptr);
    EXPECT_EQ(find(served, qxd6)->stage, PICK_REST);

    // A killer equal to the hash move is served once; a stale killer never.
    block().killers[1][0] = ng1f3;
    block().killers[1][1] = make_move_code(sq("a2"), sq("a4"));  // no such pawn
    served = serve_all(picker_node(fen, ng1f3));
    int times = 0;
    for (const Served& s : served) {
        times += s.move == ng1f3;
        EXPECT_NE(s.move, block().killers[1][1]);
    }
    EXPECT_EQ(times, 1);
    MoveEntry legal[MAX_MOVES];
    EXPECT_EQ(served.size(), static_cast<std::size_t>(gen_legal_moves(0, pos(), legal)));
}

TEST_F(SearchCoreTest, KillersAreServedAfterCapturesUnlessTheyLoseMaterial) {
    // The e4 pawn covers f3: the knight's move there loses the knight.
    const char* fen = "4k3/8/8/8/4p3/8/8/3QK1N1 w - - 0 1";
    const Move nf3 = make_move_code(sq("g1"), sq("f3")), nh3 = make_move_code(sq("g1"), sq("h3")),
               ne2 = make_move_code(sq("g1"), sq("e2"));
    struct Case {
        Move killer1, killer2;
        Move move;
        int stage;
        i32 score;  // when served at PICK_KILLERS
    } cases[] = {
        {nh3, ne2, nh3, PICK_KILLERS, 81},
        {nh3, ne2, ne2, PICK_KILLERS, 80},
        {nf3, nh3, nf3, PICK_REST, 0},
        {nf3, nh3, nh3, PICK_KILLERS, 80},
    };
    for (const Case& c : cases) {
        SearchFrame& f = picker_node(fen, 0);
        block().killers[1][0] = c.killer1;
        block().killers[1][1] = c.killer2;
        const std::vector<Served> served = serve_all(f);
        const Served* s = find(served, c.move);
        ASSERT_NE(s, nullptr) << move_text(c.move);
        EXPECT_EQ(s->stage, c.stage) << move_text(c.move);
        if (c.stage == PICK_KILLERS) {
            EXPECT_EQ(s->score, c.score) << move_text(c.move);
        }
    }
}

TEST_F(SearchCoreTest, UpdateKillersKeepsTwoQuietMoves) {
    const char* fen = "4k3/8/8/3p4/8/8/8/3QK1N1 w - - 0 1";
    node_at(fen, 1, FRAME_ZW_ENTER, 0, 1, ONE_PLY);
    const Move nf3 = make_move_code(sq("g1"), sq("f3")), nh3 = make_move_code(sq("g1"), sq("h3")),
               qxd5 = make_move_code(sq("d1"), sq("d5"));
    u16* k = block().killers[4];
    update_killers(0, pos(), nf3, 4);
    EXPECT_EQ(k[0], nf3);
    EXPECT_EQ(k[1], 0);
    update_killers(0, pos(), nh3, 4);
    EXPECT_EQ(k[0], nh3);
    EXPECT_EQ(k[1], nf3);
    update_killers(0, pos(), nh3, 4);
    EXPECT_EQ(k[1], nf3) << "the same move again leaves killer 2";
    update_killers(0, pos(), qxd5, 4);
    EXPECT_EQ(k[0], nh3) << "a capture is no killer";
    EXPECT_EQ(block().killers[3][0], 0);
}

TEST_F(SearchCoreTest, ThreatEscapesAreServedOnlyWithNullMoveOn) {
    // The c5 pawn threatens the d4 knight; g6 covers f5, so Nf5 is no escape.
    const char* fen = "4k3/8/6p1/2p5/3N4/8/8/4K3 w - - 0 1";
    const Move nb3 = make_move_code(sq("d4"), sq("b3")), nf5 = make_move_code(sq("d4"), sq("f5")),
               kd1 = make_move_code(sq("e1"), sq("d1"));
    for (const bool null_move : {true, false}) {
        set_option_value(OPTION_NULLMOVE, null_move ? "true" : "false");
        SearchFrame& f = picker_node(fen, 0);
        f.threat = make_move_code(sq("c5"), sq("d4"));
        const std::vector<Served> served = serve_all(f);
        ASSERT_NE(find(served, nb3), nullptr);
        EXPECT_EQ(find(served, nb3)->stage, null_move ? PICK_KILLERS : PICK_REST) << null_move;
        if (null_move) {
            EXPECT_EQ(find(served, nb3)->score, piece_value[KNIGHT]);
        }
        EXPECT_EQ(find(served, nf5)->stage, PICK_REST) << null_move;
        EXPECT_EQ(find(served, kd1)->stage, PICK_REST) << null_move;
    }
    set_option_value(OPTION_NULLMOVE, "true");
}

TEST_F(SearchCoreTest, FutilityMarginsAndTheFutileFlag) {
    init_search_engine_once();
    build_futility_margins();
    const std::vector<i32> margins(futility_margins, futility_margins + 20);
    EXPECT_EQ(margins, (std::vector<i32>{130, 118, 109, 104, 103, 104, 109, 118, 130, 146, 164, 187, 213, 242, 275, 311,
                                         350, 393, 440, 490}));
    const char* fen = "4k3/8/8/3p4/8/8/8/3QK1N1 w - - 0 1";
    struct Case {
        i32 depth;
        i32 below;  // beta minus the approximation; or an absolute beta when mate is set
        bool mate;
        i32 futile;
    } cases[] = {
        {512, 131, false, 1},   {512, 130, false, 0},   {256, 104, false, 1},    {256, 103, false, 0},
        {1279, 491, false, 1},  {1280, 5000, false, 0}, {512, 30001, true, 0},   {512, 29999, true, 1},
    };
    for (const Case& c : cases) {
        node_at(fen, 1, FRAME_ZW_ENTER, 0, 1, c.depth);
        const i32 beta = c.mate ? c.below : eval_approx(pos()) + c.below;
        SearchFrame& f = picker_node(fen, 0, c.depth, beta);
        while (f.pick_stage != PICK_REST && next_move(0, pos(), f, futility_margins))
            f.moves[f.move_index].score = -SCORE_MATE;
        EXPECT_EQ(f.futile, c.futile) << c.depth << " " << c.below;
    }
    // An approximation the node's own evaluation left decides instead of a new one.
    for (const i32 below : {131, 130}) {
        node_at(fen, 1, FRAME_ZW_ENTER, 0, 1, 512);
        const i32 beta = eval_approx(pos()) + 130;
        SearchFrame& f = picker_node(fen, 0, 512, beta);
        f.approx_eval = beta - below;
        while (f.pick_stage != PICK_REST && next_move(0, pos(), f, futility_margins))
            f.moves[f.move_index].score = -SCORE_MATE;
        EXPECT_EQ(f.futile, below == 131 ? 1 : 0) << below;
    }
}

TEST_F(SearchCoreTest, HistoryAndKillersFollowTheCutoffStage) {
    // White has only pawn moves, king moves and one capture; no null move
    // (white has no piece) and beta so low that the first move cuts off.
    const char* quiet = "1n2k3/8/8/8/8/8/3PP3/4K3 w - - 0 1";
    const char* capture = "1n2k3/8/8/8/8/3p4/4P3/4K3 w - - 0 1";
    const Move kf1 = make_move_code(sq("e1"), sq("f1")), exd3 = make_move_code(sq("e2"), sq("d3"));
    auto entry = [](Move m) { return history_table[move_from(m) * 64 + move_to(m)]; };
    struct Case {
        const char* fen;
        i32 state;
        Move killer;  // killer 1 of ply 1 before the node
        Move expected_best;  // 0: whatever comes first at PICK_REST
        i16 history;        // of the cutoff move afterwards
        bool becomes_killer;
    } cases[] = {
        {quiet, FRAME_ZW_ENTER, 0, 0, 30 - 1 + 6, true},   // served at PICK_REST
        {quiet, FRAME_ZW_ENTER, kf1, kf1, 30 + 6, true},   // served as a killer
        {capture, FRAME_ZW_ENTER, 0, exd3, 30, false},     // a good capture
        {quiet, FRAME_PV_ENTER, 0, 0, 30, true},           // PV nodes keep killers, not history
    };
    for (const Case& c : cases) {
        node_at(c.fen, 1, c.state, -2001, -2000, 2 * ONE_PLY);
        block().killers[1][0] = c.killer;
        block().killers[1][1] = 0;
        EXPECT_GE(run(), -2000);
        const Move best = block().frames[1].best_move;
        if (c.expected_best) {
            EXPECT_EQ(best, c.expected_best) << c.fen;
        }
        EXPECT_EQ(entry(best), c.history) << c.fen << " " << move_text(best);
        EXPECT_EQ(block().killers[1][0], c.becomes_killer ? best : c.killer) << c.fen << " " << move_text(best);
    }
    init_history_table();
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
