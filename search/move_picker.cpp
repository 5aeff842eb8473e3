/*
 * Serves a frame's moves in stages, advancing move_index, with pick_end marking where the part
 * served in the current stage ends. The hash move is served before the list exists. Captures worth
 * more than -100 by SEE come next, then killers and threat escapes, then every remaining move,
 * each pick chosen by select_best_entry. A stage that has nothing to serve falls through to the
 * next one inside a single call. The file also keeps the per-ply killer pairs and the history
 * table that feed move ordering.
 */
#include <bit>

#include "board/movegen.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "eval/tables.h"
#include "core/option_values.h"
#include "board/history.h"
#include "search/best_entry.h"
#include "search/move_scan.h"
#include "search/node_steps.h"
#include "search/pv_store.h"
#include "core/relaxed.h"
#include "search/search.h"

static inline void swap_entries(MoveEntry* list, int a, int b) {
    const MoveEntry t = list[a];
    list[a] = list[b];
    list[b] = t;
}

// The hash move was served before the list existed: put the generated copy
// into the served part. A list without it keeps every generated move.
static void place_hash_move(SearchFrame& f) {
    const Move hash_move = f.best_move;
    for (int k = 0; k < f.move_count; k++) {
        if (f.moves[k].move != hash_move) continue;
        // The entry at index 0 moves into the hash move's old place, and the hash move takes index
        // 0 under that entry's score.
        f.moves[k] = f.moves[0];
        f.moves[0].move = hash_move;
        return;
    }
    // The generated list lacks the hash move, so the displaced first entry goes to the end, where
    // it is still served later.
    if (f.move_count < MAX_MOVES) {
        f.moves[f.move_count++] = f.moves[0];
        f.moves[0] = MoveEntry{hash_move, 0};
    } else {
        f.moves[0] = MoveEntry{hash_move, 0};  // a full list has no room: the first move waits out
    }
}

static void score_capture(Position& pos, SearchFrame& f, int i) {
    const Move m = f.moves[i].move;
    const int to = move_to(m);
    int bonus;
    // An en passant capture gets a bonus of 100, and a promotion gets the promoted piece's
    // see_value minus 100. Another capture gets no bonus. A quiet move, which lands on a square
    // whose bits read 0x60, is left unscored for the last stage.
    if (to == pos.ep_square && piece_on(pos, move_from(m)) == PAWN) bonus = 100;
    else if (move_promotion(m)) bonus = see_value[move_promotion(m)] - 100;
    else if ((pos.board[to] & 0x70) != 0x60) bonus = 0;
    else return;
    // Example: a pawn taking a knight with a SEE of 300 gets 300 added to its list score.
    const i32 score = f.moves[i].score + compute_see(pos, m) + bonus;
    f.moves[i].score = static_cast<i16>(score);
    // Only captures whose stored 16-bit score is above -100 join the front part. Losing captures
    // wait for the last stage.
    if (static_cast<i16>(score) > -100) swap_entries(f.moves, i, f.pick_end++);
}

static void serve_killer_or_escape(int thread, Position& pos, SearchFrame& f, const u16* killers, bool escapes,
                                   int threatened, int i) {
    const Move m = f.moves[i].move;
    // Only thread 0 serves killers. A killer whose SEE fails returns here without being tried as
    // an escape.
    if (thread == 0 && (m == killers[0] || m == killers[1])) {
        if (compute_see(pos, m) >= -killer_floor) {
            // The first killer scores one above the second, so it is picked first.
            const i32 score = m == killers[0] ? killer_floor + 1 : killer_floor;
            f.moves[i] = f.moves[f.pick_end];
            f.moves[f.pick_end++] = MoveEntry{m, static_cast<i16>(score)};
        }
        return;
    }
    // An escape moves the piece off the square the threat attacks, where SEE is exactly 0, and it
    // is scored by that piece's value.
    if (escapes && move_from(m) == threatened && compute_see(pos, m) == 0) {
        const i32 score = piece_value[piece_on(pos, threatened)];
        f.moves[i] = f.moves[f.pick_end];
        f.moves[f.pick_end++] = MoveEntry{m, static_cast<i16>(score)};
    }
}

// Both stages below look at few entries of a list: a scan of eight entries at
// a time finds those, and each is then handled in list order. A swap only
// writes entries at or before the one handled, so the masks stay true.
static void start_captures(Position& pos, SearchFrame& f) {
    // The ep square is added to the targets so that en passant captures show up in the mask.
    const u64 targets = all_occupied(pos) | (pos.ep_square != NO_SQUARE ? u64(1) << pos.ep_square : 0);
    for (int base = f.move_index; base < f.move_count; base += 8) {
        // The last chunk can hold fewer than eight entries, and such a chunk takes the scalar
        // scan.
        const int n = f.move_count - base < 8 ? f.move_count - base : 8;
        for (u32 mask = target_or_promotion_mask(f.moves + base, n, targets); mask; mask &= mask - 1)
            score_capture(pos, f, base + std::countr_zero(mask));
    }
}

static void start_killers(int thread, Position& pos, ThreadBlock& block, SearchFrame& f) {
    const u16* killers = block.killers[block.ply];
    // Escapes are sought only when the null move option is on and a threat move was recorded.
    const bool escapes = option_value(OPTION_NULLMOVE) != 0 && f.threat != 0;
    const int threatened = move_to(f.threat);
    for (int base = f.move_index; base < f.move_count; base += 8) {
        const int n = f.move_count - base < 8 ? f.move_count - base : 8;
        const u32 first =
            move_or_origin_mask(f.moves + base, n, thread == 0, killers[0], killers[1], escapes ? threatened : -1);
        for (u32 mask = first; mask; mask &= mask - 1)
            serve_killer_or_escape(thread, pos, f, killers, escapes, threatened, base + std::countr_zero(mask));
    }
}

int next_move(int thread, Position& pos, SearchFrame& f, const i32* margins) {
    f.move_index++;
    // The loop keeps changing stage while the current stage has served its whole part, so an empty
    // stage costs no extra call.
    while (f.move_index == f.pick_end) {
        switch (f.pick_stage) {
            case PICK_START:
                f.pick_stage = PICK_CAPTURES;
                // A count of 255 means the list has not been generated yet.
                if (f.move_count == 255) {
                    f.move_count = gen_moves(pos, f.moves);
                    if (f.move_count == 0) return 0;
                    if (f.best_move != 0) place_hash_move(f);
                }
                start_captures(pos, f);
                break;
            case PICK_CAPTURES:
                f.pick_stage = PICK_KILLERS;
                start_killers(thread, pos, *thread_slots[thread].block, f);
                break;
            case PICK_KILLERS: {
                f.pick_stage = PICK_REST;
                const i32 beta = f.beta - 1;
                // The futility test runs only when beta - 1 is not a mate score and depth is under
                // 1280. Example: depth 768 gives k = 768 * 4 / 256 = 12.
                if ((beta < 30000 && beta > -30000) && f.depth < 1280) {
                    int k = f.depth * 4 / 256;
                    k = k < 0 ? 0 : (k > 19 ? 19 : k);
                    // The node's evaluation may have computed the approximation already.
                    const i32 approx = f.approx_eval != SCORE_NONE ? f.approx_eval : eval_approx(pos);
                    if (approx + margins[k] < f.beta) f.futile = 1;
                }
                // The last stage serves everything that is left in the list.
                f.pick_end = f.move_count;
                break;
            }
            default: return 0;  // PICK_REST and nothing left
        }
    }
    // A stage change can leave move_index at or past the end of the list, which means no move is
    // left.
    if (f.move_index >= f.move_count) return 0;
    select_best_entry(f.pick_end, f.moves, f.move_index);
    f.move = f.moves[f.move_index].move;
    return 1;
}

void update_killers(int thread, const Position& pos, Move move, int ply) {
    // Captures, en passant captures and promotions never become killers.
    if (is_capture(pos, move) || is_ep_capture(pos, move) || move_promotion(move)) return;
    u16* killers = thread_slots[thread].block->killers[ply];
    // The old first killer shifts down only when the new move differs from it, so one move never
    // fills both slots.
    if (killers[0] != move) killers[1] = killers[0];
    killers[0] = move;
}

// Thread 0 alone writes the table; the relaxed accesses let helpers' move
// generators read it meanwhile.
void history_penalty(Move move) {
    i16& h = history_table[move_from(move) * 64 + move_to(move)];
    const i16 v = relaxed_load(h);
    // The penalty stops at -32000.
    if (v > -32000) relaxed_store(h, static_cast<i16>(v - 1));
}

void history_bonus(Move move) {
    i16& h = history_table[move_from(move) * 64 + move_to(move)];
    i32 v = relaxed_load(h) + 6;
    if (v > 32000) v = 32000;
    // A negative value is halved toward zero after the +6. Example: -20 becomes -14, then -7.
    if (v < 0) v /= 2;
    relaxed_store(h, static_cast<i16>(v));
}
