#include "frontend/san_moves.h"

#include <cstring>

#include "board/attacks.h"
#include "board/position.h"

namespace {

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }
bool is_square_at(const char* p) { return is_file_letter(p[0]) && is_rank_digit(p[1]); }
int square_at(const char* p) { return 8 * (p[1] - '1') + ('h' - p[0]); }

// Promotion type for the letter after "=", or 0 when it names none.
int promotion_type(char c) {
    switch (c) {
        case 'Q': return 1;
        case 'R': return 2;
        case 'B': return 3;
        case 'N': return 4;
        default: return 0;
    }
}

// The square ranks behind sq for the mover, or -1 off the board.
int behind(int sq, int side, int ranks) {
    int rank = rank_of(sq) + (side == WHITE ? -ranks : ranks);
    return rank >= 0 && rank <= 7 ? 8 * rank + file_of(sq) : -1;
}

// Reads an optional promotion at p for a pawn move to to: "=" and a letter,
// or on the last rank the letter alone (b8Q); false for "=" with a wrong letter.
bool read_promotion(const char*& p, int to, int side, int& promotion) {
    promotion = 0;
    if (*p != '=') {
        const int last_rank = side == WHITE ? 7 : 0;
        if (rank_of(to) != last_rank) return true;
        promotion = promotion_type(*p);
        if (promotion) p++;
        return true;
    }
    promotion = promotion_type(p[1]);
    if (!promotion) return false;
    p += 2;
    return true;
}

// True when a piece leaving from for to would uncover its own king to a
// slider. The piece captured on to cannot pin.
bool leaves_king_open(const Position& pos, int side, int from, int to) {
    const u64 occ = (all_occupied(pos) & ~square_bit[from]) | square_bit[to];
    const int enemy = side ^ 1;
    const u64 keep = ~square_bit[to];
    const u64 straight = (pos.pieces[enemy][ROOK] | pos.pieces[enemy][QUEEN]) & keep;
    const u64 diagonal = (pos.pieces[enemy][BISHOP] | pos.pieces[enemy][QUEEN]) & keep;
    const int king = pos.king_square[side];
    return (get_rook_attacks(king, occ) & straight) || (get_bishop_attacks(king, occ) & diagonal);
}

// Origin of a piece of type reaching to, limited to file or rank when they
// are not -1; -1 when no piece is left.
int piece_origin(const Position& pos, int side, int type, int to, int file, int rank) {
    const u64 occ = all_occupied(pos);
    u64 reach;
    switch (type) {
        case KING: reach = king_attacks[to]; break;
        case KNIGHT: reach = knight_attacks[to]; break;
        case ROOK: reach = get_rook_attacks(to, occ); break;
        case BISHOP: reach = get_bishop_attacks(to, occ); break;
        default: reach = get_queen_attacks(to, occ); break;
    }
    u64 candidates = reach & pos.pieces[side][type];
    if (file >= 0) candidates &= file_mask[file];
    if (rank >= 0) candidates &= rank_mask[rank];
    if (!candidates) return -1;
    if (type == KING) return lsb(candidates);
    // Of several, the highest square that is not pinned.
    int origin = -1;
    while (candidates) {
        int from = pop_lsb(candidates);
        if (!leaves_king_open(pos, side, from, to)) origin = from;
    }
    return origin;
}

// Reads the token at p (a character of "O0KQRBNabcdefgh"), advances p past
// it and gives its move; false when the token is not a move.
bool read_token(const Position& pos, const char*& p, Move& move) {
    const int side = pos.side;
    if (*p == 'O' || *p == '0') {
        const bool letters = *p == 'O';
        if (std::strncmp(p, letters ? "O-O-O" : "0-0-0", 5) == 0) {
            move = side == WHITE ? MOVE_E1C1 : MOVE_E8C8;
            p += 5;
            return true;
        }
        if (std::strncmp(p, letters ? "O-O" : "0-0", 3) == 0) {
            move = side == WHITE ? MOVE_E1G1 : MOVE_E8G8;
            p += 3;
            return true;
        }
        return false;
    }
    if (is_file_letter(*p)) {
        int from, to, promotion;
        if (p[1] == 'x') {
            if (!is_square_at(p + 2)) return false;
            const int file = 'h' - p[0];
            to = square_at(p + 2);
            const int step = file - file_of(to);
            if (step != 1 && step != -1) return false;
            from = behind(to, side, 1);
            if (from < 0) return false;
            from += step;
            p += 4;
        } else {
            if (!is_square_at(p)) return false;
            to = square_at(p);
            p += 2;
            from = behind(to, side, 1);
            const u64 pawns = pos.pieces[side][PAWN];
            if (from >= 0 && !(pawns & square_bit[from])) from = behind(to, side, 2);
            if (from < 0 || !(pawns & square_bit[from])) return false;
        }
        if (!read_promotion(p, to, side, promotion)) return false;
        move = make_move_code(from, to, promotion);
        return true;
    }
    // A piece letter, then as SAN writes it: an optional origin file, an
    // optional origin rank, an optional "x", the destination. A whole origin
    // square (Ng1f3, Qh4xe1) is taken as written.
    const int type = std::strchr("KQRBN", *p) - "KQRBN";
    p++;
    if (is_square_at(p)) {
        const char* after = p[2] == 'x' ? p + 3 : p + 2;
        if (is_square_at(after)) {
            move = make_move_code(square_at(p), square_at(after));
            p = after + 2;
            return true;
        }
    }
    int rank = -1, file = -1;
    if (is_file_letter(*p) && !is_square_at(p)) file = 'h' - *p++;
    if (is_rank_digit(*p)) rank = *p++ - '1';
    if (*p == 'x') p++;
    if (!is_square_at(p)) return false;
    const int to = square_at(p);
    p += 2;
    const int from = piece_origin(pos, side, type, to, file, rank);
    if (from < 0) return false;
    move = make_move_code(from, to);
    return true;
}

}  // namespace

int parse_san_moves(const char* text, Move* moves) {
    const Position& pos = root_position;
    int count = 0;
    const char* p = text;
    while (*p && *p != ';') {
        if (!std::strchr("O0KQRBNabcdefgh", *p)) {
            p++;
            continue;
        }
        Move move;
        if (count >= MAX_MOVES || !read_token(pos, p, move)) return -1;
        moves[count++] = move;
    }
    return count;
}
