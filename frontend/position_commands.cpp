// "position" and the game-move applier behind its "moves" and the console
// command "move".
#include <cstdio>
#include <cstring>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/move_check.h"
#include "frontend/command_reader.h"
#include "frontend/commands.h"
#include "core/search_state.h"

namespace {

// The game position keeps at most this many history entries, so that a long
// game always leaves room in the key history for a search line.
constexpr int GAME_HISTORY_KEEP = 128;

void trim_key_history(Position& pos) {
    if (pos.key_history_count <= GAME_HISTORY_KEEP) return;
    int stored = pos.key_history_count < KEY_HISTORY_SIZE ? pos.key_history_count : KEY_HISTORY_SIZE;
    int drop = stored - GAME_HISTORY_KEEP;
    std::memmove(pos.key_history, pos.key_history + drop, GAME_HISTORY_KEEP * sizeof(u64));
    pos.key_history_count = GAME_HISTORY_KEEP;
}

inline bool is_file_letter(char c) { return (c >= 'a' && c <= 'h') || (c >= 'A' && c <= 'H'); }

inline int square_from_text(char file, char rank) {
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
    return 8 * (rank - '1') + ('h' - file);
}

inline int promotion_from_letter(char c) {
    switch (c) {
    case 'q': case 'Q': return QUEEN;
    case 'r': case 'R': return ROOK;
    case 'b': case 'B': return BISHOP;
    case 'n': case 'N': return KNIGHT;
    default: return 0;
    }
}

void report_invalid(const char* text) { std::printf("info string Invalid Move: %s\n", text); }

}  // namespace

void set_position(const char* line) {
    // During a search the line waits: the search stops and the line is read
    // again once it has returned.
    if (search_state != SEARCH_IDLE) {
        search_state = SEARCH_IDLE;
        put_back_line(line);
        return;
    }
    if (std::strncmp(line, "position fen", 12) == 0)
        parse_fen(std::strlen(line) > 13 ? line + 13 : "");
    else
        parse_fen(START_FEN);
    if (const char* moves = std::strstr(line, "moves")) apply_moves(moves + 5);
}

void apply_moves(const char* text) {
    Position& pos = root_position;
    const char* p = text;
    while (*p) {
        if (!is_file_letter(*p)) {
            p++;
            continue;
        }
        // A move: four characters of squares, maybe a promotion letter. The
        // characters are read one by one so a cut-short move stops at the NUL.
        char chars[5] = {0, 0, 0, 0, 0};
        int len = 0;
        while (len < 4 && p[len]) {
            chars[len] = p[len];
            len++;
        }
        const int from = len == 4 ? square_from_text(chars[0], chars[1]) : -1;
        const int to = len == 4 ? square_from_text(chars[2], chars[3]) : -1;
        if (from < 0 || to < 0) {
            char shown[5];
            std::memcpy(shown, chars, 4);
            shown[len] = 0;
            report_invalid(shown);
            return;
        }
        int promotion = promotion_from_letter(p[4]);
        len = promotion ? 5 : 4;

        Position before = pos;
        // A side in check may not pass: its opponent could then take the king.
        bool legal = true;
        if (has_colour(pos, pos.side ^ 1, from)) {
            legal = !is_attacked(pos, pos.side ^ 1, pos.king_square[pos.side]);
            make_null_move(pos);
        }
        const int type = piece_on(pos, from);
        if (type == PAWN && (rank_of(to) == 0 || rank_of(to) == 7) && !promotion) promotion = QUEEN;
        if (type == PAWN || is_capture(pos, make_move_code(from, to))) {
            pos.key_history_count = 0;
            pos.history_nulls = 0;
        }

        const Move m = make_move_code(from, to, promotion);
        // Taking a king would leave a board without one.
        if (piece_on(pos, to) == KING) legal = false;
        if (legal && is_pseudo_legal(pos, m)) {
            const int mover = pos.side;
            int captured;
            make_move(pos, m, captured);
            legal = !is_attacked(pos, pos.side, pos.king_square[mover]);
        } else {
            legal = false;
        }
        if (!legal) {
            pos = before;
            char shown[6];
            format_move(m, shown);
            report_invalid(shown);
            return;
        }
        trim_key_history(pos);

        p += len;
        if (!*p) return;
        p++;  // the separator
    }
}
