#include "book/book_choice.h"

#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "book/book_file.h"
#include "core/option_values.h"
#include "platform/output.h"

namespace {

// A list entry with what the book says of its move; moved around as one.
struct Judged {
    MoveEntry entry;
    bool hit;
    i16 score;
    u8 flags;
    u8 weight;
    i32 share;
};

bool holds_move(const MoveEntry* list, int count, Move m) {
    for (int i = 0; i < count; i++)
        if (list[i].move == m) return true;
    return false;
}

// The caller's moves in the order of the list stored for the position: the
// stored entries that are among the caller's moves come first (once each),
// the caller's other moves follow. Stale or foreign stored entries are dropped.
void take_stored_order(MoveEntry* moves, int count, const MoveEntry* stored, int stored_count) {
    MoveEntry merged[MAX_MOVES];
    int n = 0;
    for (int i = 0; i < stored_count && n < count; i++)
        if (holds_move(moves, count, stored[i].move) && !holds_move(merged, n, stored[i].move))
            merged[n++] = stored[i];
    for (int i = 0; i < count && n < count; i++)
        if (!holds_move(merged, n, moves[i].move)) merged[n++] = moves[i];
    std::memcpy(moves, merged, sizeof(MoveEntry) * static_cast<std::size_t>(n));
}

void print_selection(const Judged* judged, int n, int r, int chosen) {
    const bool uci = protocol_mode == PROTOCOL_UCI;
    if (uci)
        std::printf("info string Bookmove available ...\ninfo string Selection Process: (random = %d)\n", r);
    else
        std::printf("Bookmove available ...\nSelection Process: (random = %d)\n", r);
    int start = 0;
    for (int i = 0; i < n; i++) {
        if (judged[i].share == 0) continue;
        char text[8];
        format_move(judged[i].entry.move, text);
        std::printf(uci ? "info string  %s %3d%% (%2d -%3d) %c\n" : " %s %3d%% (%2d -%3d) %c\n", text,
                    judged[i].share, start, start + judged[i].share - 1, i == chosen ? '*' : ' ');
        start += judged[i].share;
    }
}

}  // namespace

Move choose_book_move(const Position& pos, MoveEntry* moves, i32& count, const MoveEntry* stored, i32 stored_count,
                      int verbose, i32& kept) {
    kept = 0;
    const int n0 = count < 0 ? 0 : (count > MAX_MOVES ? MAX_MOVES : count);
    if (stored) take_stored_order(moves, n0, stored, stored_count);

    if (!option_value(OPTION_OWN_BOOK)) return 0;
    if (book_random() % 100 < option_value(OPTION_BLINDNESS_BOOK)) return 0;
    if (n0 <= 0) return 0;

    Judged judged[MAX_MOVES];
    int hits = 0, preferred = 0, tournament_preferred = 0, avoided = 0, tournament_avoided = 0;
    i32 best = -32768;
    for (int i = 0; i < n0; i++) {
        Judged& j = judged[i];
        j = Judged{moves[i], false, 0, 0, 0, 0};
        u64 key;
        const BookEntry* e = book_key(pos, moves[i].move, key) ? find_book_entry(key) : nullptr;
        if (!e) continue;
        j.hit = true;
        j.score = e->score;
        j.flags = e->flags;
        j.weight = e->weight;
        hits++;
        if (j.flags & BOOK_PREFERRED) preferred++;
        if (j.flags & BOOK_TOURNAMENT_PREFERRED) tournament_preferred++;
        if (j.flags & BOOK_AVOID) avoided++;
        if (j.flags & BOOK_TOURNAMENT_AVOID) tournament_avoided++;
        if (j.score > best) best = j.score;
    }
    if (hits == 0) return 0;
    const bool tournament = option_value(OPTION_TOURNAMENT_BOOK) != 0;
    if (avoided == n0) return 0;
    if (tournament && tournament_avoided == n0) return 0;

    // Shares in whole percent; the candidates' weights are nonzero, but an
    // empty candidate set must not divide.
    i32 weight_sum = 0, credit_sum = 0, credit[MAX_MOVES] = {};
    if (preferred > 0 || (tournament && tournament_preferred > 0)) {
        // Tournament-preferred moves stand in for preferred ones when the
        // tournament book is on, also when no move is plainly preferred.
        const u8 wanted = tournament && tournament_preferred > 0 ? BOOK_TOURNAMENT_PREFERRED : BOOK_PREFERRED;
        for (int i = 0; i < n0; i++)
            if (judged[i].hit && (judged[i].flags & wanted)) weight_sum += judged[i].weight;
        for (int i = 0; i < n0; i++)
            if (judged[i].hit && (judged[i].flags & wanted)) judged[i].share = judged[i].weight * 100 / weight_sum;
    } else {
        const u8 barred = tournament ? BOOK_AVOID | BOOK_TOURNAMENT_AVOID : BOOK_AVOID;
        for (int i = 0; i < n0; i++) {
            if (!judged[i].hit || (judged[i].flags & barred)) continue;
            const i32 q = judged[i].score - best + 50;
            credit[i] = q > 0 ? q : 0;
            weight_sum += judged[i].weight;
            credit_sum += credit[i];
        }
        for (int i = 0; i < n0 && weight_sum > 0; i++) {
            if (!judged[i].hit || (judged[i].flags & barred)) continue;
            const i32 by_credit = credit_sum > 0 ? credit[i] * 100 / credit_sum : 0;
            judged[i].share = (judged[i].weight * 100 / weight_sum + by_credit) / 2;
        }
    }
    i32 total = 0;
    for (int i = 0; i < n0; i++) total += judged[i].share;

    if (total > 0) {
        const i32 r = book_random() % total;
        int chosen = 0;
        for (i32 left = r; chosen < n0; chosen++) {
            left -= judged[chosen].share;
            if (left < 0) break;
        }
        if (verbose) print_selection(judged, n0, r, chosen);
        // A swap keeps the caller's list a list of its own moves.
        const MoveEntry first = moves[0];
        moves[0] = moves[chosen];
        moves[chosen] = first;
        kept = 1;
        return moves[0].move;
    }

    // Nothing to choose: the search shall not consider the avoided moves.
    const u8 barred = tournament ? BOOK_AVOID | BOOK_TOURNAMENT_AVOID : BOOK_AVOID;
    int n = n0;
    for (int i = 0; i < n;) {
        if (judged[i].hit && (judged[i].flags & barred))
            judged[i] = judged[--n];  // the moved-in entry is judged next
        else
            i++;
    }
    for (int i = 0; i < n; i++) moves[i] = judged[i].entry;
    count = n;
    kept = n;
    return 0;
}
