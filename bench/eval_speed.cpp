/*
 * Times evaluation over a fixed list of positions. Each FEN is parsed through the global root
 * position and copied out, and the root is restored afterwards. The search state is set to
 * thinking for the timed loop. Each round calls both eval_approx and evaluate on every position,
 * and the returned values are summed into a checksum printed with the speed. The search state is
 * restored after the loop.
 */
#include "bench/eval_speed.h"

#include <chrono>
#include <cstdio>

#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "core/search_state.h"

namespace {

// Openings, middlegames and endings, so every kind of full evaluation runs.
const char* const EVAL_BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1b2rk1/pp1nqppp/2p1p3/3n4/2BP4/2N1PN2/PP3PPP/R2Q1RK1 w - - 0 1",
    "r2q1rk1/pp2ppbp/2p2np1/6B1/3PP1b1/Q1P2N2/P4PPP/3RKB1R b K - 0 13",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NPP2/P1N1B3/1PP1B1PP/R2Q1R1K w - - 0 14",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5p2/6p1/8/8/6P1/r4PK1/3R4 w - - 0 1",
    "8/5k2/8/3p4/3P4/2K5/8/8 w - - 0 1",
    "8/8/3k4/8/8/2B5/3KN3/8 w - - 0 1",
    "4r1k1/pp1q1ppp/2p5/8/3P4/2P2Q2/P4PPP/4R1K1 b - - 0 25",
};
constexpr int POSITION_COUNT = sizeof EVAL_BENCH_POSITIONS / sizeof EVAL_BENCH_POSITIONS[0];
constexpr int ROUNDS = 100000;

}  // namespace

void bench_eval_speed() {
    const Position saved_root = root_position;
    const u8 saved_state = search_state;

    // parse_fen writes only root_position, so each parsed position is copied out here before the
    // next FEN overwrites it.
    static Position positions[POSITION_COUNT];
    for (int i = 0; i < POSITION_COUNT; i++) {
        parse_fen(EVAL_BENCH_POSITIONS[i]);
        positions[i] = root_position;
    }
    // Restores the game position that the parsing overwrote.
    root_position = saved_root;

    // As inside a search: the pawn hash is filled and used.
    search_state = SEARCH_THINKING;
    long long checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < ROUNDS; r++)
        for (Position& p : positions) {
            checksum += eval_approx(p);
            checksum += evaluate(p);
        }
    const auto stop = std::chrono::steady_clock::now();
    search_state = saved_state;

    // 100000 rounds times 12 positions gives 1,200,000. The eval_approx and evaluate calls on one
    // position count as a single evaluation.
    const long long evaluations = static_cast<long long>(ROUNDS) * POSITION_COUNT;
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(stop - start).count();
    // For example, 1,200,000 evaluations in 600,000 us gives 2,000,000 per second. The result is 0
    // when the run took under one microsecond, so nothing is divided by zero.
    const long long per_second = us > 0 ? evaluations * 1000000 / us : 0;
    std::printf("Eval speed:\t%lld evaluations of %d positions in %lld ms, %lld per second (checksum %lld)\n",
                evaluations, POSITION_COUNT, us / 1000, per_second, checksum);
}
