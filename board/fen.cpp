/*
 * Reads FEN text with FieldScanner, counting how many fields came through in order. A short text
 * gets a message and default values. A corrupted board or side to move reloads START_FEN and
 * returns false, as does a position where the side not to move is in check. Castling rights
 * without king and rook at home, and an unusable en-passant square, are dropped. The Zobrist key
 * is then adjusted for castling and en passant, byte-swapped for black and stored as the first
 * repetition-history entry. format_move writes moves in the same square numbering, where file
 * index 0 is the h-file.
 */
#include "board/fen.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/field_scanner.h"
#include "board/position.h"
#include "board/zobrist.h"

const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0";

namespace {

constexpr int BOARD_FIELD_MAX = 79;
constexpr int CASTLING_FIELD_MAX = 11;
constexpr int EP_FIELD_MAX = 3;

void say(const char* line) { std::fputs(line, stdout); }

// No game gives a side more than 16 men or 8 pawns, nor more pieces beyond
// its starting set than pawns it has lost, as each such piece is a promoted
// pawn (the last bound implies the other two). Refusing other material keeps
// every legal move list within MAX_MOVES: a reachable position has at most
// 218 moves.
bool reachable_material(const Position& pos, int colour) {
    const i32* count = pos.piece_count[colour];
    int men = 0;
    for (int type = KING; type <= PAWN; type++) men += count[type];
    // beyond counts pieces above the starting number; two queens and a third knight give 2,
    // allowed only with at most 6 pawns.
    auto beyond = [](int n, int start) { return n > start ? n - start : 0; };
    const int promoted = beyond(count[QUEEN], 1) + beyond(count[ROOK], 2) + beyond(count[BISHOP], 2) +
                         beyond(count[KNIGHT], 2);
    return men <= 16 && count[PAWN] <= 8 && promoted <= 8 - count[PAWN];
}

// Places the board field; false when it is corrupted.
bool read_board(Position& pos, const char* field) {
    // FEN lists the eighth rank first, so rank counts down from 7; square rank*8 + (7 - file) puts
    // the a-file at bit 7 of each rank.
    int rank = 7, file = 0;  // file counts from the a-file
    int kings[2] = {0, 0};
    for (const char* c = field; *c; c++) {
        if (*c == '/') {
            // A slash must close a full rank and may not follow the first rank.
            if (file != 8 || rank == 0) return false;
            rank--;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
            if (file > 8) return false;
        } else {
            static const char letters[] = "KQRBNPkqrbnp";
            const char* at = nullptr;
            for (const char* l = letters; *l; l++)
                if (*l == *c) at = l;
            // at stays null for any character outside the list; file >= 8 rejects a ninth piece on
            // a rank.
            if (!at || file >= 8) return false;
            const int index = static_cast<int>(at - letters);
            // Relies on the letters standing in type order from KING to PAWN, white before black.
            const int colour = index / 6, type = index % 6;
            if (type == KING) kings[colour]++;
            add_piece(pos, colour, type, rank * 8 + (7 - file));
            file++;
        }
    }
    // Needs exactly one king per side and all eight ranks filled.
    return rank == 0 && file == 8 && kings[WHITE] == 1 && kings[BLACK] == 1 && reachable_material(pos, WHITE) &&
           reachable_material(pos, BLACK);
}

}  // namespace

bool parse_fen(const char* text) { return parse_fen_into(root_position, text); }

bool parse_fen_into(Position& pos, const char* text) {
    clear_position(pos);

    char board_field[BOARD_FIELD_MAX + 1], castling_field[CASTLING_FIELD_MAX + 1], ep_field[EP_FIELD_MAX + 1];
    char side_char = 0;
    long long fifty = 0, move_number = 0;
    FieldScanner in{text ? text : ""};
    // Each field is read only if the one before it was, so n is the length of the run of fields
    // read.
    int n = 0;
    const int board_len = in.word(board_field, BOARD_FIELD_MAX);
    int castling_len = 0, ep_len = 0;
    if (board_len > 0) {
        n = 1;
        if (in.character(side_char)) {
            n = 2;
            if ((castling_len = in.word(castling_field, CASTLING_FIELD_MAX)) > 0) {
                n = 3;
                if ((ep_len = in.word(ep_field, EP_FIELD_MAX)) > 0) {
                    n = 4;
                    if (in.integer(fifty)) {
                        n = 5;
                        if (in.integer(move_number)) n = 6;
                    }
                }
            }
        }
    }

    // START_FEN parses with all six fields, so the call made here never falls back again.
    if (n < 2) {
        say("info string Invalid Fen: To few Elements - Loading Startposition instead ...\n");
        parse_fen_into(pos, START_FEN);
        return false;
    }
    switch (n) {
        case 2: say("info string Invalid Fen: To few Elements - Assume no Castling-Right, no EP-Square and ply = 0\n"); break;
        case 3: say("info string Invalid Fen: To few Elements - Assume no EP-Square and ply = 0\n"); break;
        case 4: say("info string Invalid Fen: To few Elements - Assume ply = 0\n"); break;
        case 5: say("info string Invalid Fen: To few Elements - Ignore last Element\n"); break;
        default: break;
    }

    // An over-long board field is corrupted rather than cut.
    if (board_len > BOARD_FIELD_MAX || !read_board(pos, board_field)) {
        say("info string Invalid Fen: Board corrupted - Loading Startposition instead ...\n");
        parse_fen_into(pos, START_FEN);
        return false;
    }

    if (side_char == 'w' || side_char == 'W') {
        pos.side = WHITE;
    } else if (side_char == 'b' || side_char == 'B') {
        pos.side = BLACK;
    } else {
        say("info string Invalid Fen: Side To Move corrupted - Loading Startposition instead ...\n");
        parse_fen_into(pos, START_FEN);
        return false;
    }

    if (n >= 3) {
        int rights = 0;
        for (const char* c = castling_field; *c; c++) {
            if (*c == 'K') rights |= WHITE_OO;
            if (*c == 'Q') rights |= WHITE_OOO;
            if (*c == 'k') rights |= BLACK_OO;
            if (*c == 'q') rights |= BLACK_OOO;
        }
        // Each right needs its king at home and its rook in the corner.
        static const struct { int right, colour, king_sq, rook_sq; } homes[4] = {
            {WHITE_OO, WHITE, 3, 0}, {WHITE_OOO, WHITE, 3, 7}, {BLACK_OO, BLACK, 59, 56}, {BLACK_OOO, BLACK, 59, 63}};
        bool dropped = false;
        for (const auto& h : homes) {
            if (!(rights & h.right)) continue;
            if (!(pos.pieces[h.colour][KING] & square_bit[h.king_sq]) ||
                !(pos.pieces[h.colour][ROOK] & square_bit[h.rook_sq])) {
                rights &= ~h.right;
                dropped = true;
            }
        }
        if (dropped) say("info string Invalid Fen: Castling Rights corrupted - Ignore Castling Flags\n");
        pos.castling = rights;
    }
    // Each of the four rights bits that is clear toggles its castling key into pos.key.
    for (int i = 0; i < 4; i++)
        if (!(pos.castling & (1 << i))) pos.key ^= get_castle_key(i & 2, i);

    pos.ep_square = NO_SQUARE;
    if (n >= 4 && ep_field[0] != '-') {
        bool valid = false;
        int sq = NO_SQUARE;
        if (ep_len <= EP_FIELD_MAX && ep_field[0] >= 'a' && ep_field[0] <= 'h' && ep_field[1] >= '1' &&
            ep_field[1] <= '8') {
            // The file letter counts back from h; "e3" gives 8 * 2 + 3 = 19.
            sq = 8 * (ep_field[1] - '1') + ('h' - ep_field[0]);
            const int rank = sq >> 3;
            if (pos.board[sq] == EMPTY_CELL) {
                // An en-passant square needs to be empty, on the sixth rank for white to move or
                // the third for black, with the pawn that just moved directly beyond it.
                if (pos.side == WHITE)
                    valid = rank == 5 && (pos.pieces[BLACK][PAWN] & square_bit[sq - 8]);
                else
                    valid = rank == 2 && (pos.pieces[WHITE][PAWN] & square_bit[sq + 8]);
            }
        }
        if (!valid) {
            say("info string Invalid Fen: En Passant Square corrupted - Ignore EP-Square\n");
        } else if (calc_pawn_attacks(pos.side, pos.pieces[pos.side][PAWN]) & square_bit[sq]) {
            pos.ep_square = sq;
            pos.key ^= get_ep_key(pos.side == WHITE, sq & 7);
        }
    }

    pos.fifty = 0;
    if (n >= 5) {
        // A counter outside 0 to 100 is replaced by 0.
        if (fifty >= 0 && fifty <= 100)
            pos.fifty = static_cast<int>(fifty);
        else
            say("info string Invalid Fen: 50-move counter corrupted - Assume ply = 0\n");
    }

    // If the side to move attacks the other king, the position cannot arise in play.
    if (is_attacked(pos, pos.side, pos.king_square[pos.side ^ 1])) {
        say("info string Invalid Fen: Side Not To Move in Check - Loading Startposition instead ...\n");
        parse_fen_into(pos, START_FEN);
        return false;
    }

    // Black to move is marked by byte-swapping the whole key.
    if (pos.side == BLACK) pos.key = bswap64(pos.key);
    pos.key_history_count = 1;
    pos.history_nulls = 0;
    pos.key_history[0] = pos.key ^ static_cast<u64>(pos.side);
    return true;
}

char* format_move(Move m, char* buf) {
    if (m == NULL_MOVE) {
        std::memcpy(buf, "0000", 5);
        return buf + 4;
    }
    const int from = move_from(m), to = move_to(m), promotion = move_promotion(m);
    char* p = buf;
    *p++ = static_cast<char>('h' - (from & 7));
    *p++ = static_cast<char>('1' + (from >> 3));
    *p++ = static_cast<char>('h' - (to & 7));
    *p++ = static_cast<char>('1' + (to >> 3));
    // Promotion codes 1 to 4 map to q, r, b and n; any other value adds no letter.
    if (promotion >= 1 && promotion <= 4) *p++ = "qrbn"[promotion - 1];
    *p = 0;
    return p;
}
