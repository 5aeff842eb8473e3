// Console tools: "d", "prog" and "perft".
#include "frontend/console_tools.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/legal.h"
#include "board/make_move.h"
#include "frontend/commands.h"
#include "platform/clock.h"

// Zero until run_perft sets it for each depth; count_perft reads it to choose bulk counting and
// the ply whose moves are printed.
i32 perft_depth = 0;
i32 perft_divide = 0;
// Overwritten from root_position at each run_perft, so the tree walk never disturbs the game
// position.
Position tool_position;

namespace {

// Indexed by colour, then by cell_type, in the order king, queen, rook, bishop, knight, pawn; each
// row is six letters and its NUL.
const char PIECE_LETTERS[2][7] = {"KQRBNP", "kqrbnp"};

void print_file_letters() { std::printf("\n   a b c d e f g h\n\n"); }

}  // namespace

void print_board() {
    const Position& pos = root_position;
    print_file_letters();
    for (int rank = 7; rank >= 0; rank--) {
        std::printf("%d ", rank + 1);
        for (int file = 7; file >= 0; file--) {
            int sq = rank * 8 + file;
            int colour = get_colour(pos, sq);
            // Colour 2 marks an empty square, printed as a dot.
            char c = colour == 2 ? '.' : PIECE_LETTERS[colour][cell_type(pos.board[sq])];
            std::printf(" %c", c);
        }
        std::printf("  %d\n", rank + 1);
    }
    print_file_letters();
}

void print_features() {
    std::printf("--------------------------------\n");
    std::printf("mate distance pruning         ON\n");
    std::printf("enhanced transposition cutoff ON\n");
    std::printf("history move ordering         ON\n");
    std::printf("internal iterative deepening  ON\n");
    std::printf("IID in cut nodes             OFF\n");
    std::printf("--------------------------------\n");
}

u64 count_perft(int depth) {
    if (depth == 0) return 1;
    Position& pos = tool_position;
    // At the last ply the legal moves are counted without being made; with perft_depth 1 this is
    // skipped, so a divide still lists each root move with its count of 1.
    if (depth == 1 && perft_depth > 1) return static_cast<u64>(count_legal_moves(pos));
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, list);
    u64 sum = 0;
    for (int i = 0; i < n; i++) {
        const Move m = list[i].move;
        UndoBlock saved;
        // The undo block is saved before the move and handed back with captured, so unmake_move
        // restores the board for the next sibling.
        save_undo(pos, saved);
        int captured;
        make_move(pos, m, captured);
        const u64 c = count_perft(depth - 1);
        sum += c;
        // Only root moves are printed, each with the leaf count of its subtree.
        if (perft_divide && depth == perft_depth) {
            char text[6];
            format_move(m, text);
            std::printf("%s %" PRIu64 "\n", text, c);
        }
        unmake_move(pos, m, captured, saved);
    }
    return sum;
}

void run_perft(const char* line) {
    const u64 t0 = gettime();
    // The depth starts after the word and one blank; a bare "perft" has none.
    long n = 0;
    // "perft " is six characters; for "perft 5" strtol reads 5 from index 6, and depths outside 0
    // to 1000 are pulled to the nearer end.
    if (std::strlen(line) > 6) {
        n = std::strtol(line + 6, nullptr, 10);
        if (n < 0 || n > 1000) n = n < 0 ? 0 : 1000;
    }
    perft_divide = std::strstr(line, "div") ? 1 : 0;
    tool_position = root_position;
    std::printf("Performance Test\n");
    // Each depth from 1 to n is counted afresh and prints its depth, the time since t0 and its
    // leaves; n of 0 prints only the heading.
    for (int d = 1; d <= n; d++) {
        perft_depth = d;
        const u64 c = count_perft(d);
        std::printf("%u:\t%" PRIu64 "\t%" PRIu64 "\n", static_cast<unsigned>(d), gettime() - t0, c);
    }
    std::fflush(stdout);
}
