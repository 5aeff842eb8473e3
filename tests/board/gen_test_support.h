// Helpers for the move-generation tests: positions from FEN, move text,
// the exchange table set-up, a fixture that restores the ordering tables,
// position comparison and a walk over the positions of a move tree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "board/see.h"
#include "eval/tables.h"
#include "board/history.h"
#include "search/search_init.h"
#include "search/root_state.h"
#include "tests/test_support.h"

inline void init_generator_tables_once() {
    init_tables_once();
    static bool done = false;
    if (done) return;
    done = true;
    init_see_table();
    init_history_table();
}

// For tests that change order_pst, history_table or iteration_depth: the
// tables are put back afterwards, and each test starts at iteration depth 0.
class OrderTablesTest : public ::testing::Test {
protected:
    i8 saved_pst[6][2][64];
    i16 saved_history[64 * 64];
    i32 saved_depth;

    void SetUp() override {
        init_generator_tables_once();
        std::memcpy(saved_pst, order_pst, sizeof order_pst);
        std::memcpy(saved_history, history_table, sizeof history_table);
        saved_depth = iteration_depth;
        iteration_depth = 0;
    }
    void TearDown() override {
        std::memcpy(order_pst, saved_pst, sizeof order_pst);
        std::memcpy(history_table, saved_history, sizeof history_table);
        iteration_depth = saved_depth;
    }
};

// Every field but the evaluation scratch, the list fields and the unused
// tail of the key history.
inline bool same_position(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, key_history)) != 0) return false;
    if (a.key_history_count != b.key_history_count || a.history_nulls != b.history_nulls) return false;
    const size_t used = std::min(a.key_history_count, KEY_HISTORY_SIZE) * sizeof(u64);
    if (std::memcmp(a.key_history, b.key_history, used) != 0) return false;
    return std::memcmp(&a.key, &b.key, offsetof(Position, e) - offsetof(Position, key)) == 0;
}

inline Position position_from_fen(const char* fen) {
    parse_fen(fen);
    return root_position;
}

// "e7e8q" -> Move.
inline Move mv(const char* text) {
    int promotion = 0;
    switch (text[4]) {
        case 'q': promotion = QUEEN; break;
        case 'r': promotion = ROOK; break;
        case 'b': promotion = BISHOP; break;
        case 'n': promotion = KNIGHT; break;
        default: break;
    }
    return make_move_code(sq(text), sq(text + 2), promotion);
}

inline std::string move_text(Move m) {
    char buf[6];
    format_move(m, buf);
    return buf;
}

inline std::vector<std::string> list_texts(const MoveEntry* list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back(move_text(list[i].move));
    return out;
}

inline std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& t : v) s += (s.empty() ? "" : " ") + t;
    return s;
}

inline bool side_in_check(const Position& p) { return is_attacked(p, p.side ^ 1, p.king_square[p.side]); }

// Calls visit on every position of the legal move tree to the given depth
// (the root included), at most max_positions times.
inline void walk_tree(Position& p, int depth, const std::function<void(Position&)>& visit, long& budget) {
    if (budget-- <= 0) return;
    visit(p);
    if (depth == 0) return;
    MoveEntry list[MAX_MOVES];
    int n = gen_legal_moves(0, p, list);
    for (int i = 0; i < n && budget > 0; i++) {
        UndoBlock saved;
        save_undo(p, saved);
        int captured;
        make_move(p, list[i].move, captured);
        walk_tree(p, depth - 1, visit, budget);
        unmake_move(p, list[i].move, captured, saved);
    }
}

// A varied set of positions: the perft suite's start positions.
inline const std::vector<std::string>& sample_fens() {
    static const std::vector<std::string> fens = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
        "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1",
        "4k3/4r3/8/b7/8/2N1B3/8/4K2R w K - 0 1",
        "8/PPPPPPPP/8/8/8/8/8/k6K w - - 0 1",
        // A checking pawn that shields the king from a bishop: taking it en
        // passant would uncover the bishop.
        "4k3/8/1b6/1Pp5/3K4/8/8/8 w - c6 0 1",
    };
    return fens;
}
