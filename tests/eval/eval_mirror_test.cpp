// The whole evaluation seen from both colours: a position and its colour
// mirror (colours exchanged, board turned over, the other side to move) score
// the same for the side to move, term by term.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/weights.h"
#include "tests/eval/term_support.h"

namespace {

// Indexed by the colour from get_colour and the piece number from piece_on.
const char PIECE_LETTERS[2][7] = {"KQRBNP", "kqrbnp"};

// Squares count from h1 = 0 toward a and then up the ranks, so a1 = 7 and h8 = 56.
int square_named(char file, char rank) { return 8 * (rank - '1') + ('h' - file); }

// Board and side of a position as FEN text; the evaluation reads nothing else.
std::string fen_of(const Position& p, bool mirrored) {
    std::string out;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            // Mirroring reads rank 7-r instead of r, turning the board over. File f goes to 7-f
            // because files run from h down.
            int s = 8 * (mirrored ? 7 - r : r) + (7 - f);
            const int colour = get_colour(p, s);
            // Colour 2 marks an empty square, which is counted for the FEN digit.
            if (colour == 2) {
                empty++;
                continue;
            }
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            out += PIECE_LETTERS[mirrored ? colour ^ 1 : colour][piece_on(p, s)];
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (r) out += '/';
    }
    // Mirroring also flips the side to move: White to move becomes " b".
    out += (p.side == WHITE) != mirrored ? " w - - 0 1" : " b - - 0 1";
    return out;
}

// The moving piece's square for a move in standard algebraic notation; -1 when
// no piece of the side to move fits.
int find_origin(Position& p, int type, int to, int file_hint, int rank_hint) {
    const int side = p.side;
    const u64 occ = p.occupied[WHITE] | p.occupied[BLACK];
    u64 from_set = 0;
    // The attack sets run backward from the destination. A piece of this type can reach to exactly
    // when an attack of that type from to hits it, and sliders are blocked by the current
    // occupancy. Pawns never come here.
    switch (type) {
        case KNIGHT:
            from_set = knight_attacks[to];
            break;
        case BISHOP:
            from_set = get_bishop_attacks(to, occ);
            break;
        case ROOK:
            from_set = get_rook_attacks(to, occ);
            break;
        case QUEEN:
            from_set = get_queen_attacks(to, occ);
            break;
        default:
            from_set = king_attacks[to];
            break;
    }
    from_set &= p.pieces[side][type];
    for (u64 b = from_set; b;) {
        const int from = pop_lsb(b);
        if (file_hint >= 0 && file_of(from) != file_hint) continue;
        if (rank_hint >= 0 && rank_of(from) != rank_hint) continue;
        // A pinned piece cannot be the one meant.
        Position trial = p;
        int captured = 0;
        make_move(trial, make_move_code(from, to), captured);
        if (!is_attacked(trial, side ^ 1, trial.king_square[side])) return from;
    }
    return -1;
}

bool play_san(Position& p, std::string san) {
    while (!san.empty() && std::strchr("+#!?", san.back())) san.pop_back();
    const int side = p.side;
    int from = -1, to = -1, promotion = 0;
    // Castling moves the king two squares. With h1 = 0, king side lowers the number: e1 (3) goes
    // to g1 (1).
    if (san == "O-O" || san == "O-O-O") {
        from = p.king_square[side];
        to = san == "O-O" ? from - 2 : from + 2;
    } else {
        if (const size_t eq = san.find('='); eq != std::string::npos) {
            // The letter's position in " QRBN" is the promotion code: Q gives 1 and N gives 4.
            promotion = static_cast<int>(std::string(" QRBN").find(san[eq + 1]));
            san.resize(eq);
        }
        if (san.size() < 2) return false;
        to = square_named(san[san.size() - 2], san[san.size() - 1]);
        const std::string head = san.substr(0, san.size() - 2);
        // A leading capital picks the piece type by its index in "KQRBN". Anything else is a pawn
        // move.
        const size_t piece = std::string("KQRBN").find(head.empty() ? ' ' : head[0]);
        if (piece != std::string::npos) {
            int file_hint = -1, rank_hint = -1;
            for (char c : head.substr(1)) {
                // Disambiguation: "Nbd7" gives file hint 'h'-'b' = 6 and "R1e2" gives rank hint 0.
                // An 'x' sets neither.
                if (c >= 'a' && c <= 'h') file_hint = 'h' - c;
                if (c >= '1' && c <= '8') rank_hint = c - '1';
            }
            from = find_origin(p, static_cast<int>(piece), to, file_hint, rank_hint);
        } else {
            // back is one rank toward the mover. For capture "exd5" by White, to = 36, and from =
            // 36 - 8 + (3 - 4) = 27, which is e4. A plain push comes from one square back if a
            // pawn stands there, otherwise from two.
            const int back = side == WHITE ? -8 : 8;
            if (!head.empty() && head.back() == 'x')
                from = to + back + (('h' - head[0]) - file_of(to));
            else
                from = (p.pieces[side][PAWN] >> (to + back) & 1) ? to + back : to + 2 * back;
            if (from < 0 || from > 63 || !(p.pieces[side][PAWN] >> from & 1)) from = -1;
        }
    }
    // Fails when no origin was found or the origin does not hold a piece of the mover.
    if (from < 0 || get_colour(p, from) != side) return false;
    int captured = 0;
    make_move(p, make_move_code(from, to, promotion), captured);
    // The move is already made on p when a self-check makes this return false.
    return !is_attacked(p, side ^ 1, p.king_square[side]);
}

std::vector<std::string> game_positions() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(TARN_TEST_DATA) + "/eval_mirror_games.txt");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Each game line starts from the initial position.
        parse_fen(START_FEN);
        Position p = root_position;
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            // Move numbers are cut at the first dot: "12.e4" becomes "e4", and a bare "12."
            // becomes empty and is skipped.
            if (std::isdigit(static_cast<unsigned char>(word[0]))) word = word.substr(word.find('.') + 1);
            if (word.empty()) continue;
            if (!play_san(p, word)) {
                ADD_FAILURE() << "cannot play " << word << " in " << fen_of(p, false);
                // A move that cannot be played ends that game. The positions before it are kept.
                break;
            }
            // Each position reached after a move is recorded.
            fens.push_back(fen_of(p, false));
        }
    }
    return fens;
}

// Endings the games do not reach: king and pawn endings, pawnless endings,
// rook endings and lone minor pieces.
const char* const ENDINGS[] = {
    "8/5k2/8/3p4/3P4/2K5/8/8 w - - 0 1",
    "8/8/4k3/8/2pP4/2P5/4K3/8 b - - 0 1",
    "8/8/8/4k3/8/8/3K4/3R4 w - - 0 1",
    "8/8/3k4/8/8/2B5/3KN3/8 w - - 0 1",
    "6k1/5p2/6p1/8/8/6P1/r4PK1/3R4 w - - 0 1",
    "8/p4k2/1p6/8/8/1P2K3/P7/2b5 w - - 0 1",
    "8/8/3k4/3p4/8/3K4/3P4/8 b - - 0 1",
    "2r3k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/8/8/5k2/8/1q6/4K2Q w - - 0 1",
    "8/3k4/8/8/8/8/4KP2/4Q2q w - - 0 1",
    "r1bq1rk1/ppp2ppp/2n5/3np3/2B5/5N2/PP1P1PPP/RNBQ1RK1 w - - 0 1",
};

void expect_mirror_equal(const std::string& fen) {
    // The mirror is built from p's own board, so both positions hold the same pieces with colours
    // exchanged and the board turned over.
    Position p = term_position(fen.c_str());
    const std::string mirror_text = fen_of(p, true);
    Position m = term_position(mirror_text.c_str());
    // The side to move at the root gets the same weights in both.
    set_eval_weights_for_side(p.side);
    // In each pair eval_approx runs before evaluate, the same order the other tests use.
    const i32 approx = eval_approx(p);
    const i32 full = evaluate(p);
    set_eval_weights_for_side(m.side);
    const i32 mirror_approx = eval_approx(m);
    const i32 mirror_full = evaluate(m);
    EXPECT_EQ(approx, mirror_approx) << fen << " / " << mirror_text;
    EXPECT_EQ(full, mirror_full) << fen << " / " << mirror_text;
    // The pawn terms are a single signed value that changes sign under the mirror. The per-colour
    // terms below trade their colour index instead.
    EXPECT_EQ(p.e.pawn_mg, -m.e.pawn_mg) << fen;
    EXPECT_EQ(p.e.pawn_eg, -m.e.pawn_eg) << fen;
    for (int c = 0; c < 2; c++) {
        const int o = c ^ 1;
        EXPECT_EQ(p.e.mobility_mg[c], m.e.mobility_mg[o]) << fen;
        EXPECT_EQ(p.e.mobility_eg[c], m.e.mobility_eg[o]) << fen;
        EXPECT_EQ(p.e.blockages[c], m.e.blockages[o]) << fen;
        EXPECT_EQ(p.e.strong_squares[c], m.e.strong_squares[o]) << fen;
        EXPECT_EQ(p.e.patterns[c], m.e.patterns[o]) << fen;
        EXPECT_EQ(p.e.attackers[c], m.e.attackers[o]) << fen;
        EXPECT_EQ(p.e.pressure[c], m.e.pressure[o]) << fen;
    }
}

class WholeEvalMirror : public ::testing::Test {
protected:
    // Term defaults are restored before and after each test, because expect_mirror_equal switches
    // the weights between sides.
    void SetUp() override { init_term_defaults(); }
    void TearDown() override { init_term_defaults(); }
};

TEST_F(WholeEvalMirror, PositionsFromGames) {
    const std::vector<std::string> fens = game_positions();
    // More than 300 positions show that the game file was found and its moves were played through.
    EXPECT_GT(fens.size(), 300u);
    for (const std::string& fen : fens) expect_mirror_equal(fen);
}

TEST_F(WholeEvalMirror, Endings) {
    for (const char* fen : ENDINGS) expect_mirror_equal(fen);
}

}  // namespace
