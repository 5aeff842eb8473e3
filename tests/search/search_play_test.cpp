// Whole searches through the state machine on positions with known answers.
#include <cstring>

#include "board/zobrist.h"
#include "tests/search/search_support.h"

TEST_F(SearchTest, FindsKnownBestMoves) {
    struct Case {
        const char* fen;
        int depth;
        const char* best;
    } cases[] = {
        // Mate in two: Qh5+ ... the queen and rook finish.
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3, "d1d8"},
        // A hanging queen is taken.
        {"rnb1kbnr/pppp1ppp/8/4p3/7q/5N2/PPPPPPPP/RNBQKB1R w KQkq - 0 1", 4, "f3h4"},
    };
    for (const Case& c : cases) {
        reset_search(c.fen);
        search_to_depth(c.depth);
        EXPECT_EQ(move_text(best_move), c.best) << c.fen;
    }
}
