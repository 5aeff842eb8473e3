#include "search/root_driver.h"

#include <cstring>

#include "board/legal.h"
#include "board/make_move.h"
#include "board/see.h"
#include "board/zobrist.h"
#include "book/book_choice.h"
#include "book/learning.h"
#include "eval/endgame.h"
#include "eval/tables.h"
#include "core/option_values.h"
#include "platform/output.h"
#include "platform/clock.h"
#include "search/best_entry.h"
#include "search/node_steps.h"
#include "search/pv_store.h"
#include "core/relaxed.h"
#include "search/result_lines.h"
#include "search/root_state.h"
#include "search/search.h"
#include "core/search_state.h"
#include "search/thread_pool.h"
#include "search/time_control.h"
#include "search/transposition_table.h"

constexpr i32 ASPIRATION_WINDOW = 30;

// The legal root moves, cut to a "searchmoves" restriction when one is set.
static int gen_root_moves(Position& pos, MoveEntry* list) {
    int n = gen_legal_moves(0, pos, list);
    if (root_restrict_count < 0) return n;
    return keep_moves_in(list, n, root_restrict_list, root_restrict_count);
}

// Whether this search has recorded a score of its own: the first legal move
// stands in with 0 before any move has one.
static bool root_scored = false;

void record_best(Move move, Move ponder, i32 score) {
    if (move == 0 || search_state == SEARCH_IDLE) return;
    root_scored = true;
    if (move != best_move) best_time = gettime() - search_start;
    best_score = score;
    best_move = move;
    ponder_move = ponder;
    best_depth = iteration_depth / 256;
}

void shift_killers() {
    ThreadBlock& block = thread_block(0);
    for (int p = 0; p < MAX_PLY - 2; p++) {
        block.killers[p][0] = block.killers[p + 2][0];
        block.killers[p][1] = block.killers[p + 2][1];
    }
}

void clear_killers(int thread) { std::memset(thread_block(thread).killers, 0, sizeof(thread_block(thread).killers)); }

void score_moves(int thread, const Position& pos, MoveEntry* list, int count) {
    const int ply = thread_block(thread).ply;
    const u16* killers = thread_block(thread).killers[ply >= 0 && ply < MAX_PLY ? ply : 0];
    const int c = pos.side;
    for (int i = 0; i < count; i++) {
        const Move m = list[i].move;
        const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
        const int t = piece_on(pos, from);
        if (t >= 6) continue;
        i32 s = order_pst[t][c][to] - order_pst[t][c][from];
        const bool ep = to == pos.ep_square && t == PAWN;
        if (ep) s += 100;
        if (promotion) s += see_value[promotion] - 100;
        const i32 see = compute_see(pos, m);
        s += see;
        if (s >= -99 && (promotion || ep || (pos.board[to] & 0x70) != 0x60)) s += 100;
        if (m == killers[0] && see > -killer_floor && s < killer_floor) s = killer_floor;
        if (m == killers[1] && see > -killer_floor && s < killer_floor - 1) s = killer_floor - 1;
        list[i].score = static_cast<i16>(s);
    }
}

int allows_repetition(Position& pos, Move move) {
    UndoBlock saved;
    save_undo(pos, saved);
    int captured;
    make_move(pos, move, captured);
    MoveEntry replies[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, replies);
    int found = 0;
    for (int i = 0; i < n && !found; i++)
        found = count_in_history(pos, predict_key(pos, replies[i].move) ^ static_cast<u64>(pos.side ^ 1)) >= 1;
    unmake_move(pos, move, captured, saved);
    return found;
}

// The book choice leaves its result in the PV store for the search to find.
// Kept there it would hold every later search of the position to it, so the
// store is put back as it was and the result goes to this search's own list.
struct PvSlotCopy {
    int used = 0;
    int slot = -1;
    u8 mark = 0, count = 0;
    MoveEntry list[PV_LIST_SIZE];
};

static void copy_pv_slot(const Position& pos, PvSlotCopy& copy) {
    copy.used = pv_store_used;
    copy.slot = -1;
    for (int i = 0; i < pv_store_used && i < pv_store_slots; i++)
        if (pv_store_keys[i] == pos.key) {
            copy.slot = i;
            copy.mark = pv_store_marks[i];
            copy.count = pv_store_counts[i];
            std::memcpy(copy.list, pv_store_lists[i], sizeof(copy.list));
            break;
        }
}

static void restore_pv_slot(const PvSlotCopy& copy) {
    if (pv_store_slots <= 0) return;
    if (copy.slot >= 0) {
        pv_store_marks[copy.slot] = copy.mark;
        pv_store_counts[copy.slot] = copy.count;
        std::memcpy(pv_store_lists[copy.slot], copy.list, sizeof(copy.list));
    }
    for (int i = copy.used; i < pv_store_used && i < pv_store_slots; i++) {
        pv_store_marks[i] = 0;
        pv_store_counts[i] = 0;
        pv_store_keys[i] = 0;
    }
    pv_store_used = copy.used;
}

// Leaves the first count entries of moves in the PV store, in the slot the
// lookup found or a new one; the count only when the store took the list.
static void leave_in_pv_store(int slot, const MoveEntry* moves, int count) {
    MoveEntry list[PV_LIST_SIZE] = {};
    std::memcpy(list, moves, sizeof(MoveEntry) * static_cast<std::size_t>(count));
    if (slot < 0) slot = pv_store_used;
    if (store_pv_list(0, slot, list)) pv_store_counts[slot] = static_cast<u8>(count);
}

Move choose_book_move_with_pv_store(MoveEntry* moves, i32& count, int verbose) {
    MoveEntry stored[PV_LIST_SIZE];
    const int slot = lookup_pv_list(0, stored);
    i32 kept = 0;
    const Move book = choose_book_move(thread_position(0), moves, count, slot >= 0 ? stored : nullptr,
                                       slot >= 0 ? pv_store_counts[slot] : 0, verbose, kept);
    if (kept > 0) leave_in_pv_store(slot, moves, kept);
    return book;
}

// The book's choice for the legal moves in list; a chosen move or a reduced
// list becomes the root list of this search alone.
static Move book_move_for_root(const Position& pos, MoveEntry* list, i32& n, int verbose) {
    static PvSlotCopy copy;
    copy_pv_slot(pos, copy);
    const i32 before = n;
    const Move book = choose_book_move_with_pv_store(list, n, verbose);
    restore_pv_slot(copy);
    if (book != 0) {
        root_restrict_list[0] = MoveEntry{book, 0};
        root_restrict_count = 1;
    } else if (n < before && n > 0) {
        std::memcpy(root_restrict_list, list, sizeof(MoveEntry) * static_cast<std::size_t>(n));
        root_restrict_count = n;
    }
    return book;
}

Move find_quick_move(i32 timed) {
    if (engine_side == NO_ENGINE_SIDE) return 0;
    Position& pos = thread_position(0);
    MoveEntry list[MAX_MOVES];
    i32 n = gen_root_moves(pos, list);
    const int verbose = option_value(OPTION_BOOKMOVE_INFO) && timed ? 1 : 0;
    const Move book = go_skips_book ? 0 : book_move_for_root(pos, list, n, verbose);
    if (book != 0) return book;
    if (n == 1) return list[0].move;
    if (n <= 0) return 0;
    if (!option_value(OPTION_SWINDLE_MODE) && is_known_draw(pos)) return list[0].move;
    if (option_value(OPTION_QUICK_REPETITION) && pos.fifty < 50) {
        for (int i = 0; i < n; i++) {
            const u64 stamped = predict_key(pos, list[i].move) ^ static_cast<u64>(pos.side ^ 1);
            if (count_in_history(pos, stamped) == 1) return list[i].move;
        }
    }
    return 0;
}

Move choose_ponder_move(Move best) {
    Position& pos = thread_position(0);
    if (best == 0 || best == NULL_MOVE) return 0;
    MoveEntry root_moves[MAX_MOVES];
    if (index_of_move(root_moves, gen_legal_moves(0, pos, root_moves), best) < 0) return 0;
    UndoBlock saved;
    save_undo(pos, saved);
    int captured;
    make_move(pos, best, captured);
    MoveEntry list[MAX_MOVES];
    i32 n = gen_legal_moves(0, pos, list);
    Move result = 0;
    if (n == 1) {
        result = list[0].move;
    } else if (n > 1) {
        MoveEntry legal[MAX_MOVES];
        std::memcpy(legal, list, sizeof(MoveEntry) * static_cast<std::size_t>(n));
        const i32 legal_count = n;
        static PvSlotCopy copy;
        copy_pv_slot(pos, copy);
        if (!go_skips_book) result = choose_book_move_with_pv_store(list, n, 0);
        restore_pv_slot(copy);
        if (result == 0) {
            Move stored = 0;
            probe_tt(0, pos, thread_block(0).frames[thread_block(0).ply], 0, 0, stored);
            if (index_of_move(legal, legal_count, stored) >= 0) result = stored;
        }
        if (result == 0 && n > 0) {
            const int slot = lookup_pv_list(0, list);
            if (slot >= 0) {
                const int count = pv_store_counts[slot] < n ? pv_store_counts[slot] : n;
                for (int i = 0; i < count; i++)
                    if (list[i].score == SCORE_ILLEGAL && index_of_move(legal, legal_count, list[i].move) >= 0)
                        result = list[i].move;
                // What the store held beyond the legal replies is not ours to rank.
                if (result == 0) std::memcpy(list, legal, sizeof(MoveEntry) * static_cast<std::size_t>(legal_count));
                n = legal_count;
            }
        }
        if (result == 0 && n > 0) {
            score_moves(0, pos, list, n);
            select_best_entry(n, list, 0);
            result = list[0].move;
        }
    }
    unmake_move(pos, best, captured, saved);
    return result;
}

static bool is_legal_reply(Position& pos, Move best, Move reply) {
    if (reply == 0) return false;
    UndoBlock saved;
    save_undo(pos, saved);
    int captured;
    make_move(pos, best, captured);
    MoveEntry list[MAX_MOVES];
    const bool legal = index_of_move(list, gen_legal_moves(0, pos, list), reply) >= 0;
    unmake_move(pos, best, captured, saved);
    return legal;
}

static void search_root() {
    ThreadBlock& block = thread_block(0);
    Position& pos = block.pos;
    block.ply = 0;
    node_count = qnode_count = 0;
    best_move = ponder_move = 0;
    best_depth = 0;
    best_time = 0;
    best_score = 0;
    fail_low_flag = 0;
    root_extended = 0;
    std::memset(&block.frames[0], 0, sizeof(SearchFrame));
    if (root_restrict_count == 0) root_restrict_count = -1;

    MoveEntry list[MAX_MOVES];
    const int n = gen_root_moves(pos, list);
    if (n == 0) {
        // Mated or stalemated: the GUI still gets its answer.
        const bool mated = king_in_check(pos);
        // Mated at the root itself: 0 plies from it.
        best_score = mated ? -SCORE_MATE : 0;
        append_output(mated ? "info depth 0 score mate 0\n" : "info depth 0 score cp 0\n");
        flush_output(true);
        wait_for_stop();
        print_bestmove(NULL_MOVE);
        clear_output_buffers();
        return;
    }
    record_best(list[0].move, 0, 0);
    root_scored = false;
    // A search that answers only after "stop" ("infinite", also with clock
    // words on the line) searches even an obvious move: no quick move.
    const i32 timed = (go_flags & (GO_CLOCK | GO_INC | GO_MOVESTOGO)) && !go_waits_for_stop &&
                      search_state == SEARCH_THINKING;
    quick_move = find_quick_move(timed);
    bool iterated = false;
    if (timed && quick_move != 0) {
        record_best(quick_move, 0, 0);
        search_state = SEARCH_IDLE;
    } else if (search_state != SEARCH_IDLE) {
        SearchFrame& root = block.frames[0];
        root.depth = ONE_PLY;
        i32 s = -SCORE_MATE, b = SCORE_MATE;
        i32 d = ONE_PLY;
        // From here to the end of the iterations the helpers search beside
        // thread 0; what they share is all set up.
        release_helpers();
        for (;; d += ONE_PLY) {
            relaxed_store(iteration_depth, d);
            if (d > ONE_PLY && (d > option_value(OPTION_MAX_DEPTH) * 256 || check_iteration_stop())) break;
            iterated = true;
            const i32 alpha = s - ASPIRATION_WINDOW, beta = b + ASPIRATION_WINDOW;
            root.state = FRAME_PV_ENTER;
            relaxed_store(extension_budget, 2 * d);
            root.alpha = alpha;
            root.beta = beta;
            block.ply = 0;
            s = search(0);
            b = best_score;
            if (b >= beta && check_iteration_stop()) search_state = SEARCH_IDLE;
            if (s <= alpha) fail_low_flag = 1;
            if (search_state != SEARCH_IDLE && (s <= alpha || b >= beta)) {
                research_flag = 1;
                root.alpha = -SCORE_ILLEGAL;
                root.beta = SCORE_ILLEGAL;
                root.state = FRAME_PV_ENTER;
                block.ply = 0;
                s = search(0);
                b = best_score;
                fail_low_flag = 0;
            }
            // Mated beyond doubt: no deeper iteration helps. The state stays, so
            // that an infinite search still waits for its "stop".
            if (b < d / 256 - 32002) {
                d += ONE_PLY;
                break;
            }
            root.depth += ONE_PLY;
        }
        park_helpers();
        iteration_depth = d - ONE_PLY;
        // A stop leaves the stack and the position in mid-tree.
        block.ply = 0;
        std::memcpy(&pos, &root_position, sizeof(Position));
        report_pv(0, best_score, 1, best_move);
    }
    flush_output(true);
    wait_for_stop();
    if (!is_legal_reply(pos, best_move, ponder_move)) ponder_move = choose_ponder_move(best_move);
    if (ponder_move != 0) print_bestmove_ponder(best_move, ponder_move);
    else print_bestmove(best_move);
    // A move played without an iteration carries no search result to learn,
    // nor does a search stopped before a root move had a score: its 0 stands
    // for nothing, and a later search would read it as the position's value.
    // The load of the learning file keeps only what can be stored here.
    static_assert(LEARN_DEPTH_UNIT == ONE_PLY && LEARN_MAX_DEPTH == MAX_PLY * ONE_PLY);
    static_assert(LEARN_MAX_SCORE == SCORE_MATE - 1);
    if (iterated && root_scored) store_learning(pos.key, iteration_depth, best_score);
    clear_output_buffers();
}

void start_search() {
    if (protocol_mode == PROTOCOL_CONSOLE) print_search_header();
    resize_thread_pool();
    std::memcpy(&thread_position(0), &root_position, sizeof(Position));
    build_order_pst();
    set_eval_weights();
    age_pv_store();
    shift_killers();
    search_root();
    search_state = SEARCH_IDLE;
    root_restrict_count = -1;
}
