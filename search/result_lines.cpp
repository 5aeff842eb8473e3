/*
 * Builds and emits what the search reports. build_pv lengthens a line by making moves on the
 * thread's position. Each next move comes from the tablebase, the transposition table or the PV
 * store, and all the moves are unmade afterwards. report_pv turns that line, with score, time and
 * node counts, into a UCI "info" line or a console row and appends it to the output. The hashfull,
 * currline and currmove reports fill their buffers, and the bestmove printers write straight to
 * stdout. All of them share file-level scratch buffers.
 */
#include "search/result_lines.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "platform/debug_log.h"
#include "core/option_values.h"
#include "platform/output.h"
#include "platform/clock.h"
#include "eval/pawn_hash.h"
#include "search/pv_store.h"
#include "search/root_state.h"
#include "core/search_state.h"
#include "search/thread_block.h"
#include "search/time_control.h"
#include "search/tablebase.h"
#include "search/transposition_table.h"

u64 hashfull_last = 0;

namespace {

// Choices of option "Hashfull", by the index select_hashfull keeps.
enum HashfullChoice { HASHFULL_NONE = 0, HASHFULL_MAIN = 1, HASHFULL_PAWN = 2, HASHFULL_PV = 3 };

// The line builder's working storage: main thread only, and never allocated
// while a search runs.
PvLine report_line;
// Indexed by how many moves build_pv has made, which its cap keeps under PV_LINE_MAX.
UndoBlock pv_undo[PV_LINE_MAX];
int pv_captured[PV_LINE_MAX];
MoveEntry pv_legal[MAX_MOVES];
MoveEntry pv_stored[PV_LIST_SIZE];
// Room for every move of a full line, a blank each, and the NUL.
char pv_text[PV_LINE_MAX * 6 + 1];
// The 128 extra bytes hold the fields that come before the moves.
char line_text[sizeof pv_text + 128];

bool in_list(const MoveEntry* list, int n, Move m) { return index_of_move(list, n, m) >= 0; }

// A stored move of 0 would print as a square pair; every absent move is "0000".
char* write_move(Move m, char* buf) { return format_move(m == 0 ? NULL_MOVE : m, buf); }

// The move after which the line continues from pos, or 0 where it ends;
// pv_legal holds pos's legal moves (n) when a move is returned.
Move next_pv_move(int thread, Position& pos) {
    if (!option_value(OPTION_FULL_PV)) return 0;
    const bool timed = (go_flags & (GO_CLOCK | GO_INC | GO_MOVESTOGO)) != 0;
    // A timed search still thinking with little time_budget left gets no continuation beyond the
    // given move.
    if (timed && search_state == SEARCH_THINKING && time_budget < 10000) return 0;
    // A position already seen twice ends the line, so a repeating line cannot cycle up to the cap.
    if (count_repetitions(pos, pos.key) >= 2) return 0;
    const int n = gen_legal_moves(thread, pos, pv_legal);
    if (n == 0) return 0;
    if (n == 1) return pv_legal[0].move;

    // The tables know the ending: the reply that leaves the other side worst off.
    i32 lowest = 32767;
    Move tb_move = 0;
    for (int i = 0; i < n; i++) {
        UndoBlock saved;
        save_undo(pos, saved);
        int captured;
        make_move(pos, pv_legal[i].move, captured);
        i32 value;
        if (probe_tb(thread, pos, 0, value) && value < lowest) {
            lowest = value;
            tb_move = pv_legal[i].move;
        }
        unmake_move(pos, pv_legal[i].move, captured, saved);
    }
    if (tb_move != 0 && (lowest > 30000 || lowest < -30000)) return tb_move;

    ThreadBlock& block = thread_block(thread);
    // The ply is clamped so the frame handed to probe_tt is always inside the array.
    const int ply = block.ply < 0 ? 0 : block.ply >= FRAME_COUNT ? FRAME_COUNT - 1 : block.ply;
    Move tt_move = 0;
    probe_tt(thread, pos, block.frames[ply], 0, 0, tt_move);
    if (tt_move != 0 && in_list(pv_legal, n, tt_move)) return tt_move;

    // Only the first n stored entries are scanned. The last entry marked SCORE_ILLEGAL wins,
    // because the loop does not break.
    if (lookup_pv_list(thread, pv_stored) < 0) return 0;
    Move marked = 0;
    for (int i = 0; i < n; i++)
        if (pv_stored[i].score == SCORE_ILLEGAL) marked = pv_stored[i].move;
    // A stored list may be older or shorter than the legal moves: only a legal
    // move is made.
    return marked != 0 && in_list(pv_legal, n, marked) ? marked : 0;
}

// The moves of line joined by single blanks.
void write_moves(const PvLine& line, char* buf) {
    // buf must hold count × 6 + 1 bytes, as pv_text does.
    char* p = buf;
    *p = 0;
    for (int i = 0; i < line.count; i++) {
        if (i > 0) *p++ = ' ';
        p = write_move(line.moves[i], p);
    }
}

}  // namespace

void format_score(i32 score, char* buf, std::size_t size) {
    // Beyond ±30000 scores count as mate. 31999 gives (32001 - 31999) / 2 = "mate 1", and -31998
    // gives "mate -1".
    if (score > 30000)
        std::snprintf(buf, size, "mate %d", (32001 - score) / 2);
    else if (score < -30000)
        std::snprintf(buf, size, "mate %d", -((score + 32000) / 2));
    else
        std::snprintf(buf, size, "cp %d", score);
}

void build_pv(int thread, PvLine& line, Move move) {
    Position& pos = thread_position(thread);
    // Every move made adds a key-history entry; a line never runs past the
    // history's room, so repetitions stay exact along it.
    int cap = PV_LINE_MAX - line.count;
    const int history_room = KEY_HISTORY_SIZE - pos.key_history_count;
    if (history_room < cap) cap = history_room;
    const int start = line.count;
    int made = 0;
    Move m = move;
    // A given move must be legal here, or the line gets nothing added.
    if (m != 0) {
        const int n = gen_legal_moves(thread, pos, pv_legal);
        if (!in_list(pv_legal, n, m)) m = 0;
    } else if (cap > 0) {
        m = next_pv_move(thread, pos);
    }
    while (m != 0 && made < cap) {
        line.moves[line.count++] = m;
        save_undo(pos, pv_undo[made]);
        make_move(pos, m, pv_captured[made]);
        made++;
        // Stopping at the cap before asking for another move avoids a pointless probe.
        if (made >= cap) break;
        m = next_pv_move(thread, pos);
    }
    // Moves are unmade in reverse order, which returns pos to exactly where it started.
    while (made > 0) {
        made--;
        unmake_move(pos, line.moves[start + made], pv_captured[made], pv_undo[made]);
    }
}

// 50000 nodes in 200 ms gives 250000. With zero elapsed time the result is 0, which avoids
// dividing by zero.
u64 compute_nps(u64 nodes, u64 ms) { return ms == 0 ? 0 : nodes * 1000 / ms; }

void report_pv(int thread, i32 score, i32 multipv, Move move) {
    report_line.count = 0;
    build_pv(thread, report_line, move);
    char score_text[32];
    format_score(score, score_text, sizeof score_text);
    const u64 elapsed = gettime() - search_start;
    const unsigned nps = static_cast<unsigned>(compute_nps(node_count, elapsed));
    write_moves(report_line, pv_text);
    // Depth is stored times 256 and printed in plies. The console row shows seconds and thousands
    // of nodes per second.
    if (protocol_mode == PROTOCOL_UCI)
        std::snprintf(line_text, sizeof line_text,
                      "info multipv %d depth %u score %s time %" PRIu64 " nodes %" PRIu64 " nps %u pv %s\n", multipv,
                      static_cast<unsigned>(iteration_depth / 256), score_text, elapsed, node_count, nps, pv_text);
    else
        std::snprintf(line_text, sizeof line_text, "%2d. %5.1f %9" PRIu64 " %6.1f % 5d %s\n", iteration_depth / 256,
                      static_cast<double>(elapsed) * 0.001, node_count, nps * 0.001, score, pv_text);
    append_output(line_text);
}

void report_hashfull() {
    u64 v;
    // The chosen index is read from the option's max field.
    switch (option_table[OPTION_HASHFULL].max) {
    case HASHFULL_MAIN:
        if (hash_entries == 0) return;
        // Fill is given per mille. The pawn table divides by its mask.
        v = hash_used * 1000 / hash_entries;
        break;
    case HASHFULL_PAWN:
        if (pawn_hash_mask == 0) return;
        v = pawn_hash_used * 1000 / pawn_hash_mask;
        break;
    case HASHFULL_PV:
        if (pv_store_slots <= 0) return;
        v = static_cast<u64>(pv_store_used) * 1000 / static_cast<u64>(pv_store_slots);
        break;
    default:
        return;
    }
    // An unchanged value is not queued again.
    if (v == hashfull_last) return;
    char text[64];
    std::snprintf(text, sizeof text, "info hashfull %" PRIu64 "\n", v);
    hashfull_buffer = text;
    hashfull_last = v;
}

void report_currline(int thread, int force) {
    // force prints the line even when the option is off.
    if (!force && !option_value(OPTION_SHOW_CURRLINE)) return;
    static const char PREFIX[] = "info currline ";
    // Every frame's move fits: 100 moves of at most five letters and a blank.
    char text[sizeof PREFIX + FRAME_COUNT * 6 + 2];
    std::memcpy(text, PREFIX, sizeof PREFIX);
    char* p = text + sizeof PREFIX - 1;
    const ThreadBlock& block = thread_block(thread);
    // A ply past the frame array is cut to FRAME_COUNT frames.
    const int ply = block.ply < FRAME_COUNT ? block.ply : FRAME_COUNT;
    for (int i = 0; i < ply; i++) {
        if (i > 0) *p++ = ' ';
        p = write_move(block.frames[i].move, p);
    }
    *p++ = '\n';
    *p = 0;
    currline_buffer.assign(text, static_cast<std::size_t>(p - text));
}

void report_currmove(Move move, int index, int force) {
    // Outside UCI the line is written only when forced.
    if (!force && protocol_mode != PROTOCOL_UCI) return;
    char mv[6];
    write_move(move, mv);
    char text[128];
    std::snprintf(text, sizeof text, "info depth %u currmove %s currmovenumber %u nodes %" PRIu64 "\n",
                  static_cast<unsigned>(iteration_depth / 256), mv, static_cast<unsigned>(index + 1), node_count);
    currmove_buffer = text;
}

void print_search_header() {
    std::printf("--------------------------------------\n");
    std::printf("ply  time     nodes   knps score pv\n");
    std::printf("--------------------------------------\n");
    std::fflush(stdout);
}

void print_bestmove_ponder(Move best, Move ponder) {
    char b[6], p[6];
    write_move(best, b);
    write_move(ponder, p);
    if (protocol_mode == PROTOCOL_UCI)
        std::printf("bestmove %s ponder %s\n", b, p);
    else
        std::printf("%s\n", b);
    std::fflush(stdout);
    // The same text also goes to the debug log, without a newline.
    if (option_value(OPTION_DEBUG)) {
        char record[64];
        std::snprintf(record, sizeof record, "bestmove %s ponder %s", b, p);
        write_debug_record(record);
    }
}

void print_bestmove(Move best) {
    char b[6];
    write_move(best, b);
    if (protocol_mode == PROTOCOL_UCI)
        std::printf("bestmove %s\n", b);
    else
        std::printf("%s\n", b);
    std::fflush(stdout);
    if (option_value(OPTION_DEBUG)) {
        char record[32];
        std::snprintf(record, sizeof record, "bestmove %s", b);
        write_debug_record(record);
    }
}
