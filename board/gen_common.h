// Pieces shared by the move generators: colour-fixed pawn shifts, the
// ordering-score rule, a bounded list writer and a counter with the same
// interface (so one generator body serves both listing and bulk counting),
// and an attacked-square test for a given occupancy.
#pragma once

#include "board/attacks.h"
#include "board/position.h"
#include "board/piece_tables.h"
#include "board/history.h"
#include "core/relaxed.h"
#include "board/iteration_depth.h"

namespace gen {

constexpr u64 NOT_H_FILE = 0xFEFEFEFEFEFEFEFEULL;
constexpr u64 NOT_A_FILE = 0x7F7F7F7F7F7F7F7FULL;

// From this iteration depth on, quiet moves are ordered by history.
constexpr int HISTORY_ORDER_DEPTH = 768;

inline u64 bit(int sq) { return u64(1) << sq; }

// Colour-fixed pawn geometry. "diag" captures run along the line parallel to
// h1-a8 (+9 for white, -9 for black), "anti" captures along the other one.
template <int Us>
struct Pawn {
    static constexpr int PUSH = Us == WHITE ? 8 : -8;
    static constexpr int DIAG = Us == WHITE ? 9 : -9;
    static constexpr int ANTI = Us == WHITE ? 7 : -7;
    static constexpr u64 LAST_RANK = Us == WHITE ? 0xFF00000000000000ULL : 0xFFULL;
    // Squares a single push lands on from which a double push may continue.
    static constexpr u64 DOUBLE_RANK = Us == WHITE ? 0x0000000000FF0000ULL : 0x0000FF0000000000ULL;
    static u64 push(u64 b) { return Us == WHITE ? b << 8 : b >> 8; }
    static u64 diag(u64 b) { return Us == WHITE ? (b & NOT_A_FILE) << 9 : (b & NOT_H_FILE) >> 9; }
    static u64 anti(u64 b) { return Us == WHITE ? (b & NOT_H_FILE) << 7 : (b & NOT_A_FILE) >> 7; }
    static u64 attacks(u64 b) { return diag(b) | anti(b); }
};

// The ordering-score rule for the moves of one piece from one square: quiet
// moves by history once it is in use, the others by the table difference
// plus a bonus. Set up once per piece, so that each move's score is a lookup.
struct FromScores {
    const i8* table;
    int from_value;
    const i16* history;
    bool use_history;

    FromScores(int side, bool use_hist, int type, int from)
        : table(order_pst[type][side]), from_value(table[from]), history(history_table + from * 64),
          use_history(use_hist) {}

    i16 score(int to, bool quiet, int bonus) const {
        if (quiet && use_history) return relaxed_load(history[to]);
        return static_cast<i16>(table[to] - from_value + bonus);
    }
};

// The ordering score of a generated move (bonus added to the table difference).
inline i16 order_score(int side, bool use_history, int type, int from, int to, bool quiet, int bonus) {
    return FromScores(side, use_history, type, from).score(to, quiet, bonus);
}

inline Move move_code(int from, int to, int promotion) {
    return static_cast<Move>(from | (to << 6) | (promotion << 12));
}

// The pawn behind a push target: one step back, or two when that square is empty.
inline int push_origin(const Position& pos, int to, int step) {
    return pos.board[to - step] != EMPTY_CELL ? to - step : to - 2 * step;
}

// Writes scored entries into a list of MAX_MOVES entries; never past its end.
struct ListSink {
    const Position& pos;
    MoveEntry* list;
    int n;
    int side;
    bool use_history;

    ListSink(const Position& p, MoveEntry* l)
        : pos(p), list(l), n(0), side(p.side), use_history(relaxed_load(iteration_depth) >= HISTORY_ORDER_DEPTH) {}

    void put(int from, int to, int promotion, i16 score) {
        if (n >= MAX_MOVES) return;
        list[n].move = move_code(from, to, promotion);
        list[n].score = score;
        n++;
    }
    void add(int type, int from, int to, int promotion, bool quiet, int bonus = 0) {
        put(from, to, promotion, order_score(side, use_history, type, from, to, quiet, bonus));
    }
    // The targets that still fit in the list. Targets are written lowest
    // first and a full list drops the rest, so the highest ones go.
    u64 fitting(u64 targets) const {
        while (popcount(targets) > MAX_MOVES - n) targets ^= bit(msb(targets));
        return targets;
    }
    // A non-pawn piece to every square of a set. The entries are written
    // through a local cursor, with no bound test per entry.
    void piece(int type, int from, u64 targets) {
        if (!targets) return;
        targets = fitting(targets);
        MoveEntry* e = list + n;
        n += popcount(targets);
        if (use_history)
            write_piece<true>(e, type, from, targets);
        else
            write_piece<false>(e, type, from, targets);
    }
    // The entries of piece, with the history test settled once per piece.
    template <bool UseHistory>
    void write_piece(MoveEntry* e, int type, int from, u64 targets) const {
        const FromScores scores(side, UseHistory, type, from);
        while (targets) {
            int to = pop_lsb(targets);
            e->move = move_code(from, to, 0);
            e->score = scores.score(to, pos.board[to] == EMPTY_CELL, 0);
            e++;
        }
    }
    void one(int type, int from, int to) { add(type, from, to, 0, pos.board[to] == EMPTY_CELL); }
    // Pawn moves onto a set, from = to - delta; the last rank gives four entries.
    void pawns(u64 targets, int delta, u64 last_rank, bool capture) {
        while (targets) {
            int to = pop_lsb(targets);
            int from = to - delta;
            if (bit(to) & last_rank) {
                for (int p = QUEEN; p <= KNIGHT; p++) add(PAWN, from, to, p, false);
            } else {
                add(PAWN, from, to, 0, !capture);
            }
        }
    }
    // Single and double pushes taken as one set in target order.
    void pushes(u64 targets, int step, u64 last_rank) {
        while (targets) {
            int to = pop_lsb(targets);
            int from = push_origin(pos, to, step);
            if (bit(to) & last_rank) {
                for (int p = QUEEN; p <= KNIGHT; p++) add(PAWN, from, to, p, false);
            } else {
                add(PAWN, from, to, 0, true);
            }
        }
    }
};

// Records the filled list in the position, as every generator does, and
// returns its length.
inline int store_list(Position& pos, const ListSink& out) {
    pos.move_list = out.list;
    pos.move_count = out.n;
    return out.n;
}

// Counts the entries a ListSink would write, without writing any.
struct CountSink {
    int n = 0;
    void piece(int, int, u64 targets) { n += popcount(targets); }
    void one(int, int, int) { n++; }
    void pawns(u64 targets, int, u64 last_rank, bool) {
        n += popcount(targets) + 3 * popcount(targets & last_rank);
    }
    void pushes(u64 targets, int, u64 last_rank) { n += popcount(targets) + 3 * popcount(targets & last_rank); }
};

// Knight, bishop, rook and queen moves (in that order) of the pieces in
// movable onto the squares of targets.
template <int Us, class Sink>
inline void piece_moves(const Position& pos, Sink& out, u64 movable, u64 targets, u64 occ) {
    for (u64 b = pos.pieces[Us][KNIGHT] & movable; b;) {
        int s = pop_lsb(b);
        out.piece(KNIGHT, s, knight_attacks[s] & targets);
    }
    for (u64 b = pos.pieces[Us][BISHOP] & movable; b;) {
        int s = pop_lsb(b);
        out.piece(BISHOP, s, get_bishop_attacks(s, occ) & targets);
    }
    for (u64 b = pos.pieces[Us][ROOK] & movable; b;) {
        int s = pop_lsb(b);
        out.piece(ROOK, s, get_rook_attacks(s, occ) & targets);
    }
    for (u64 b = pos.pieces[Us][QUEEN] & movable; b;) {
        int s = pop_lsb(b);
        out.piece(QUEEN, s, get_queen_attacks(s, occ) & targets);
    }
}

// Whether colour `by` attacks sq under the occupancy occ; the same tests as
// is_attacked, with the pawn attack set of `by` computed by the caller.
inline bool attacked(const Position& pos, int by, int sq, u64 occ, u64 pawn_attacks) {
    if (pawn_attacks & bit(sq)) return true;
    if (knight_attacks[sq] & pos.pieces[by][KNIGHT]) return true;
    if (king_attacks[sq] & pos.pieces[by][KING]) return true;
    u64 rq = pos.pieces[by][ROOK] | pos.pieces[by][QUEEN];
    if ((rook_magics[sq].rays & rq) && (get_rook_attacks(sq, occ) & rq)) return true;
    u64 bq = pos.pieces[by][BISHOP] | pos.pieces[by][QUEEN];
    if ((bishop_magics[sq].rays & bq) && (get_bishop_attacks(sq, occ) & bq)) return true;
    return false;
}

// Castling moves of the side to move in generation order (king side first).
// The caller guarantees the side to move is not in check.
template <int Us, class Sink>
inline void castles(const Position& pos, Sink& out, u64 occ, u64 their_pawn_attacks) {
    constexpr int them = Us ^ 1;
    constexpr int base = Us == WHITE ? 0 : 56;
    constexpr int oo = Us == WHITE ? WHITE_OO : BLACK_OO;
    constexpr int ooo = Us == WHITE ? WHITE_OOO : BLACK_OOO;
    if (!(pos.castling & (oo | ooo))) return;
    // h = base, g = base+1, f = base+2, e = base+3, d = base+4, c = base+5, b = base+6
    if ((pos.castling & oo) && !(occ & (bit(base + 1) | bit(base + 2))) &&
        !attacked(pos, them, base + 2, occ, their_pawn_attacks) &&
        !attacked(pos, them, base + 1, occ, their_pawn_attacks))
        out.one(KING, base + 3, base + 1);
    if ((pos.castling & ooo) && !(occ & (bit(base + 4) | bit(base + 5) | bit(base + 6))) &&
        !attacked(pos, them, base + 5, occ, their_pawn_attacks) &&
        !attacked(pos, them, base + 4, occ, their_pawn_attacks))
        out.one(KING, base + 3, base + 5);
}

}  // namespace gen
