/*
 * Turns text opening lines into book entries. Each line is read from the start position on a
 * scratch board. Each coordinate move is checked against the generated legal moves, added with
 * preferred or avoid flags, and then played so the next move is judged on the right board.
 * build_book_from_lines sizes the table from the text lengths, and only when start_book_table
 * succeeds does it add the lines.
 */
#include "book/internal_book.h"

#include <cstring>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "book/book_table.h"

namespace {

bool is_file_char(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_char(char c) { return c >= '1' && c <= '8'; }
// Squares count from h1 = 0, so the file index is 'h' minus the letter: "e2" gives (2 - 1) * 8 + 3
// = 11.
int square_of(const char* p) { return (p[1] - '1') * 8 + ('h' - p[0]); }

// Any other character gives 0, including the blank or the terminator after a four-character move,
// so no fifth character is consumed.
int promotion_of(char c) {
    switch (c) {
        case 'q': return QUEEN;
        case 'r': return ROOK;
        case 'b': return BISHOP;
        case 'n': return KNIGHT;
        default: return 0;
    }
}

// The whole move code is compared, so a promotion move matches only with the same promotion piece.
bool is_legal(Position& pos, Move m) {
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, list);
    for (int i = 0; i < n; i++)
        if (list[i].move == m) return true;
    return false;
}

}  // namespace

void add_book_line(const char* text) {
    // Never the game position: a rebuild may come while a game is running.
    Position pos;
    parse_fen_into(pos, START_FEN);
    const char* p = text;
    while (*p) {
        if (!is_file_char(*p)) {  // blanks, marks and the odd "?"
            p++;
            continue;
        }
        // The terminator tests come first, so the character checks below never read past the end
        // of the text.
        if (!p[1] || !p[2] || !p[3]) return;  // a truncated last move
        if (!is_rank_char(p[1]) || !is_file_char(p[2]) || !is_rank_char(p[3])) return;
        const int promotion = promotion_of(p[4]);
        const Move m = make_move_code(square_of(p), square_of(p + 2), promotion);
        // p now sits just after the move; a '-' there selects the avoid flags below, and the loop
        // then skips it as a non-file character.
        p += promotion ? 5 : 4;
        // An illegal move ends the line, since every later move would be played on the wrong
        // board.
        if (!is_legal(pos, m)) return;
        add_book_entry(pos, m, *p == '-' ? BOOK_AVOID | BOOK_TOURNAMENT_AVOID : BOOK_PREFERRED | BOOK_TOURNAMENT_PREFERRED);
        int captured;
        make_move(pos, m, captured);
    }
}

void build_book_from_lines(const char* const* lines) {
    // Every move takes at least four characters, which bounds the entries.
    i64 capacity = 0;
    // Summed in i64 with one spare per line: "e2e4 e7e5" has length 9, giving 9 / 4 + 1 = 3 for
    // its 2 moves.
    for (const char* const* line = lines; *line; line++) capacity += static_cast<i64>(std::strlen(*line)) / 4 + 1;
    if (!start_book_table(static_cast<i32>(capacity))) return;
    for (const char* const* line = lines; *line; line++) add_book_line(*line);
}

void build_internal_book() { build_book_from_lines(book_lines); }
