/*
 * Builds endgame table files by retrograde analysis. Each position is first scored by a look at
 * its moves, and resolved wins and losses are queued in buckets by plies to mate. Each bucket's
 * positions are then taken back one move to settle their predecessors. Moves that capture or
 * promote leave the table and are scored from tables already finished, so tb_generate closes the
 * requested set over those sources and lets worker threads build a table only once all its sources
 * are done. Finished codes stay in memory for later tables, are written as one file per side, and
 * are freed at the end.
 */
#include "search/tb_generate.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "platform/tb_format.h"

namespace {

// Working codes of a position: 1..253 the plies to mate plus one (as in the
// files), and three of the generator's own.
constexpr u8 V_UNKNOWN = 0;
// With codes up to 253, plies run from 0 to 252: odd plies are wins for the side to move, even
// plies are losses, and code 1 means the side to move is already mated.
constexpr u8 V_DRAW = 254;
constexpr u8 V_ILLEGAL = 255;

// Finished tables in file bytes, read by the tables that fall into them.
std::vector<u8> finished[TB_TABLE_COUNT + 1][2];

inline u64 bit(int sq) { return u64(1) << sq; }
// Code 2 (1 ply) is a mate in one for the mover; code 3 (2 plies) is a loss in two plies.
inline bool is_win(u8 code) { return code != V_DRAW && ((code - 1) & 1); }

// How good a result is for the side to move: quick wins first, slow losses
// before quick ones.
inline int goodness(u8 code) {
    // Quick wins rank highest and slow losses rank above quick ones: plies 1 gives 999, plies 3
    // gives 997, plies 0 gives -1000 and plies 2 gives -998.
    if (code == V_DRAW) return 0;
    const int plies = code - 1;
    return (plies & 1) ? 1000 - plies : plies - 1000;
}

// The mover's result of a move into a position of the given code.
inline u8 through(u8 child) { return child == V_DRAW ? V_DRAW : static_cast<u8>(child + 1); }

// A pawn yields only its capture squares, since pushes are generated apart. take_back also uses
// these sets to find the squares a non-pawn came from, because those sets are symmetric.
u64 piece_attacks(int type, int colour, int sq, u64 occ) {
    switch (type) {
        case KING: return king_attacks[sq];
        case QUEEN: return get_queen_attacks(sq, occ);
        case ROOK: return get_rook_attacks(sq, occ);
        case BISHOP: return get_bishop_attacks(sq, occ);
        case KNIGHT: return knight_attacks[sq];
        default: return calc_pawn_attacks(colour, bit(sq));
    }
}

// A position of one table during generation: a square per slot, the slots
// still on the board, and the type of each (a pawn may have promoted).
struct Work {
    const TbMaterial* m;
    // Slot c holds colour c's king: first_look reads sq[side] as the king's square, and ep_target
    // skips slots 0 and 1.
    i32 sq[TB_MAX_PIECES];
    i32 type[TB_MAX_PIECES];
    // Bit i is set while slot i's piece is on the board; a capture clears the victim's bit, so
    // slot indexes stay those of the material.
    u32 alive;

    u64 occupied(int colour) const {
        u64 b = 0;
        for (int i = 0; i < m->slot_count; i++)
            if ((alive >> i & 1) && m->colour[i] == colour) b |= bit(sq[i]);
        return b;
    }
    // occ comes from the caller, so a move's resulting occupancy can be tested; a captured slot
    // has already lost its alive bit and gives no attack.
    bool attacked(int target, int by, u64 occ) const {
        for (int i = 0; i < m->slot_count; i++)
            if ((alive >> i & 1) && m->colour[i] == by && (piece_attacks(type[i], by, sq[i], occ) & bit(target)))
                return true;
        return false;
    }
    // A square of -1 matches no slot, so play passes -1 as the victim of a quiet move.
    int slot_on(int square) const {
        for (int i = 0; i < m->slot_count; i++)
            if ((alive >> i & 1) && sq[i] == square) return i;
        return -1;
    }
    u64 pawns(int colour) const {
        u64 b = 0;
        for (int i = 0; i < m->slot_count; i++)
            if ((alive >> i & 1) && m->colour[i] == colour && type[i] == PAWN) b |= bit(sq[i]);
        return b;
    }
};

// The code of a finished table's position reached by a capture or a promotion.
u8 probe_finished(const Work& w, int side) {
    i32 counts[10] = {};
    i32 lists[2][16];
    int taken[2][6] = {};
    for (int i = 0; i < w.m->slot_count; i++) {
        if (!(w.alive >> i & 1)) continue;
        const int c = w.m->colour[i], t = w.type[i];
        if (t != KING) counts[5 * c + tb_count_index(t)]++;
        // Kings are left out of counts but go into the lists; taken numbers the pieces of one
        // colour and type, so each gets its own place after tb_list_place.
        lists[c][tb_list_place(t) + taken[c][t]++] = w.sq[i];
    }
    const int id = tb_find_material(counts);
    if (id == 0) return V_DRAW;  // the bare kings
    const int table = id > 0 ? id : -id;
    // A negative id means the material is stored with colours swapped: the lists go in black first
    // with invert set, and the side to move flips with them.
    const int table_side = id > 0 ? side : side ^ 1;
    // No en-passant right is passed, because the move into this position was a capture or a
    // promotion and not a double step.
    const u64 index = id > 0 ? tb_index_of_lists(tb_materials[table], lists[WHITE], lists[BLACK], TB_EP_NONE, 0)
                             : tb_index_of_lists(tb_materials[table], lists[BLACK], lists[WHITE], TB_EP_NONE, 1);
    // The source table must already be in finished; tb_generate starts a table only after every
    // table that sources lists is done.
    const u8 b = finished[table][table_side][index];
    // Draw bytes turn back into V_DRAW, so that through and goodness treat them as draws.
    return b == TB_BYTE_DRAW ? V_DRAW : b;
}

// The en-passant target of a position in a table's second half, or -1 when
// its pieces allow no en-passant capture there.
int ep_target(const Work& w, int side) {
    // Only a pawn of the side not to move, standing on its fourth rank, can just have
    // double-stepped. Both squares behind it must be empty and a pawn of side must attack the
    // passed square, which is returned. E.g. with white to move, a black pawn on d5 gives d6.
    for (int i = 2; i < w.m->slot_count; i++) {
        if (w.m->colour[i] == side || w.type[i] != PAWN) continue;
        const int s = w.sq[i];
        const int fourth = side == WHITE ? 4 : 3;
        if (rank_of(s) != fourth) continue;
        const int step = side == WHITE ? 8 : -8;
        const u64 occ = w.occupied(WHITE) | w.occupied(BLACK);
        if (occ & (bit(s + step) | bit(s + 2 * step))) continue;
        if (calc_pawn_attacks(side, w.pawns(side)) & bit(s + step)) return s + step;
    }
    return -1;
}

// Per side and index: val holds the working code, cnt the moves that stay in the table and are not
// yet known to lose, and conv the best result of the moves that leave it. buckets[p] lists the
// positions resolved at p plies, each packed as index << 1 | side in 32 bits. max_plies is the
// highest filled bucket, and overflow is set once a code passes TB_MAX_PLIES.
struct Generator {
    const TbMaterial& m;
    int id;
    std::vector<u8> val[2], cnt[2], conv[2];
    std::vector<u32> buckets[TB_MAX_PLIES + 2];
    int max_plies = -1;
    bool overflow = false;

    Generator(int table) : m(tb_materials[table]), id(table) {}

    // Every slot starts alive with its material type; ep tells whether the index lies in the
    // table's en-passant half.
    Work decode(u64 index, bool& ep) const {
        Work w;
        w.m = &m;
        w.alive = (1u << m.slot_count) - 1;
        for (int i = 0; i < m.slot_count; i++) w.type[i] = m.type[i];
        tb_slots_of_index(m, index, w.sq, ep);
        return w;
    }

    // A result beyond TB_MAX_PLIES cannot be queued; overflow makes run give up the table instead.
    void push(int side, u64 index, u8 code) {
        const int plies = code - 1;
        if (plies > TB_MAX_PLIES) {
            overflow = true;
            return;
        }
        buckets[plies].push_back(static_cast<u32>(index << 1 | static_cast<u64>(side)));
        max_plies = std::max(max_plies, plies);
    }

    // Counts the moves that stay in the table and collects the best result of
    // those that leave it; gives the position's first code.
    u8 first_look(int side, u64 index) {
        bool ep;
        Work w = decode(index, ep);
        // Two slots on one square make the index unreachable.
        u64 occ = 0;
        for (int i = 0; i < m.slot_count; i++) {
            if (occ & bit(w.sq[i])) return V_ILLEGAL;
            occ |= bit(w.sq[i]);
        }
        const int them = side ^ 1;
        const int target = ep ? ep_target(w, side) : -1;
        // An en-passant index whose pieces allow no capture has no position.
        if (ep && target < 0) return V_ILLEGAL;
        // The side not to move must not be in check; this also keeps every move below from
        // capturing a king.
        if (w.attacked(w.sq[them], side, occ)) return V_ILLEGAL;
        const bool in_check = w.attacked(w.sq[side], them, occ);
        const u64 own = w.occupied(side), enemy = w.occupied(them);
        const int forward = side == WHITE ? 8 : -8;
        int in_table = 0, legal = 0;
        // best stays V_UNKNOWN while no legal move leaves the table; otherwise it holds the best
        // of those moves by goodness.
        u8 best = V_UNKNOWN;

        // Plays slot i to square to (capturing what stands there or, for an
        // en-passant capture, the pawn at victim_sq) with the type it then has.
        auto play = [&](int i, int to, int new_type, int victim_sq) {
            Work c = w;
            // The victim is removed before the check test, so a captured piece gives no attack on
            // the king.
            const int victim = c.slot_on(victim_sq);
            if (victim >= 0) c.alive &= ~(1u << victim);
            c.sq[i] = to;
            c.type[i] = new_type;
            // This is the board after the move: the origin and the victim's square are cleared and
            // the target square is set.
            const u64 after = (occ & ~bit(w.sq[i]) & ~(victim >= 0 ? bit(victim_sq) : 0)) | bit(to);
            // The test reads c.sq[side], so a king move is tested on its new square.
            if (c.attacked(c.sq[side], them, after)) return;
            legal++;
            // A capture or a promotion changes the material and is scored in a finished table with
            // them to move, one ply longer; e.g. a capture into a position where them is mated
            // (code 1) gives code 2.
            if (victim >= 0 || new_type != w.type[i]) {
                const u8 r = through(probe_finished(c, them));
                if (best == V_UNKNOWN || goodness(r) > goodness(best)) best = r;
            } else {
                in_table++;
            }
        };

        for (int i = 0; i < m.slot_count; i++) {
            if (m.colour[i] != side) continue;
            const int from = w.sq[i];
            if (w.type[i] != PAWN) {
                // Non-pawns move to any attacked square not held by their own side; an enemy piece
                // on that square is the victim.
                u64 targets = piece_attacks(w.type[i], side, from, occ) & ~own;
                while (targets) {
                    const int to = pop_lsb(targets);
                    play(i, to, w.type[i], (enemy & bit(to)) ? to : -1);
                }
                continue;
            }
            const int last = side == WHITE ? 7 : 0;
            const int one = from + forward;
            if (!(occ & bit(one))) {
                if (rank_of(one) == last) {
                    // Promotion tries each type from QUEEN to KNIGHT in the enum's order, and each
                    // one is a separate move that leaves the table.
                    for (int p = QUEEN; p <= KNIGHT; p++) play(i, one, p, -1);
                } else {
                    play(i, one, PAWN, -1);
                    const int start = side == WHITE ? 1 : 6;
                    // A double step needs the start rank and both squares ahead free.
                    if (rank_of(from) == start && !(occ & bit(one + forward))) play(i, one + forward, PAWN, -1);
                }
            }
            u64 captures = calc_pawn_attacks(side, bit(from)) & enemy;
            while (captures) {
                const int to = pop_lsb(captures);
                if (rank_of(to) == last) {
                    for (int p = QUEEN; p <= KNIGHT; p++) play(i, to, p, to);
                } else {
                    play(i, to, PAWN, to);
                }
            }
            // The en-passant victim stands one step behind the target from the mover's side, at
            // target - forward.
            if (target >= 0 && (calc_pawn_attacks(side, bit(from)) & bit(target)))
                play(i, target, PAWN, target - forward);
        }

        // reach counts cnt down as in-table moves turn out to lose, and reads conv once cnt
        // reaches zero.
        cnt[side][index] = static_cast<u8>(in_table);
        conv[side][index] = best;
        // With no legal move the code is 1 (mated, plies 0) when in check, and a stalemate draw
        // otherwise.
        if (legal == 0) return in_check ? 1 : V_DRAW;
        // Every legal move leaves the table, so the best exit is already the result.
        if (in_table == 0) return best;
        // A winning exit is kept as a provisional result that reach may replace with a quicker win
        // inside the table; any other position waits for its in-table moves.
        return (best != V_UNKNOWN && is_win(best)) ? best : V_UNKNOWN;
    }

    // A predecessor (side to move) of a position just resolved at plies.
    void reach(int side, const Work& p, bool ep, int plies) {
        // p is one move before a resolved position; ep picks whether its index lies in the
        // en-passant half.
        const u64 index = tb_index_of_slots(m, p.sq, ep);
        u8& v = val[side][index];
        // Illegal indexes, including an en-passant index with no capture, and settled draws are
        // left as they are.
        if (v == V_ILLEGAL || v == V_DRAW) return;
        // With even plies the resolved position is a loss for its mover, so this move wins in
        // plies + 1 (code plies + 2); e.g. a mate at plies 0 gives code 2. A known win is replaced
        // only by a quicker one, and the old bucket entry is then skipped in run.
        if (!(plies & 1)) {
            const u8 code = static_cast<u8>(plies + 2);
            if (v == V_UNKNOWN || (is_win(v) && v > code)) {
                v = code;
                push(side, index, code);
            }
            return;
        }
        // With odd plies this move loses. A position already resolved needs nothing more;
        // otherwise one fewer in-table move stays open.
        if (v != V_UNKNOWN) return;
        if (--cnt[side][index] != 0) return;
        const u8 c = conv[side][index];
        if (c == V_DRAW) {
            v = V_DRAW;
            return;
        }
        // All in-table moves lose and no exit draws, so the mover takes the longest loss. Buckets
        // go in rising order, so this last move to resolve is the slowest of them; an exit loss of
        // code c lasts c - 1 plies. E.g. plies 5 and c = 9 give max(6, 8) = 8 plies, which is code
        // 9.
        const int loss = std::max(plies + 1, c == V_UNKNOWN ? 0 : c - 1);
        v = static_cast<u8>(loss + 1);
        push(side, index, v);
    }

    // The same move can be played from the predecessor with or without an en-passant right, so
    // both indexes count it when the table has an en-passant half.
    void reach_both(int side, const Work& p, int plies) {
        reach(side, p, false, plies);
        if (m.ep_region) reach(side, p, true, plies);
    }

    // Takes back every move of the side not to move that leads to the position.
    void take_back(int moved_side, u64 index, int plies) {
        bool ep;
        Work w = decode(index, ep);
        const int mover = moved_side ^ 1;  // to move in the resolved position
        u64 occ = 0;
        for (int i = 0; i < m.slot_count; i++) occ |= bit(w.sq[i]);
        const int back = moved_side == WHITE ? -8 : 8;
        // Only quiet moves are taken back: captures and promotions leave the table and were
        // already counted in conv.
        for (int i = 0; i < m.slot_count; i++) {
            if (m.colour[i] != moved_side) continue;
            const int at = w.sq[i];
            if (w.type[i] != PAWN) {
                if (ep) continue;  // only a double step gives the right to capture en passant
                // The origins are the empty squares that the piece attacks from its current
                // square.
                u64 origins = piece_attacks(w.type[i], moved_side, at, occ) & ~occ;
                while (origins) {
                    Work p = w;
                    p.sq[i] = pop_lsb(origins);
                    reach_both(moved_side, p, plies);
                }
                continue;
            }
            const int one = at + back;
            // A pawn cannot have stood on the first or the last rank, nor have come from an
            // occupied square.
            if (one < 8 || one >= 56 || (occ & bit(one))) continue;
            if (!ep) {
                Work p = w;
                p.sq[i] = one;
                reach_both(moved_side, p, plies);
            }
            const int fourth = moved_side == WHITE ? 3 : 4;
            // A double step ends on the moved side's fourth rank and needs its start square empty
            // as well.
            if (rank_of(at) != fourth || (occ & bit(one + back))) continue;
            // The child carries an en-passant right exactly when the table has an en-passant half
            // and a pawn of mover attacks the passed square, so only the matching half of index
            // holds this move; e.g. e2-e4 with a black pawn on d4 lands in the en-passant half.
            const bool gives_ep = m.ep_region && (calc_pawn_attacks(mover, w.pawns(mover)) & bit(one));
            if (gives_ep != ep) continue;
            Work p = w;
            p.sq[i] = one + back;
            reach_both(moved_side, p, plies);
        }
    }

    bool run() {
        for (int s = 0; s < 2; s++) {
            val[s].assign(m.size, V_UNKNOWN);
            cnt[s].assign(m.size, 0);
            conv[s].assign(m.size, V_UNKNOWN);
        }
        // First pass: every index of both sides gets its first code, and mates and results already
        // fixed by the exits are queued in their bucket.
        for (int s = 0; s < 2; s++)
            for (u64 i = 0; i < m.size; i++) {
                const u8 code = first_look(s, i);
                val[s][i] = code;
                if (code != V_UNKNOWN && code != V_DRAW && code != V_ILLEGAL) push(s, i, code);
            }
        // max_plies is reread on each round because reach queues wins at plies + 1 and losses at
        // plies + 1 or later; overflow stops the walk.
        for (int plies = 0; plies <= max_plies && !overflow; plies++) {
            // reach() may append to later buckets only, never to this one.
            for (size_t k = 0; k < buckets[plies].size(); k++) {
                const u32 e = buckets[plies][k];
                const int side = static_cast<int>(e & 1);
                const u64 index = e >> 1;
                if (val[side][index] != plies + 1) continue;  // superseded by a quicker win
                // The side that moved into this position is the side not to move in it.
                take_back(side ^ 1, index, plies);
            }
            // Each bucket's memory is released as soon as the bucket is done.
            std::vector<u32>().swap(buckets[plies]);
        }
        if (overflow) return false;
        for (int s = 0; s < 2; s++) {
            // Positions never resolved, where neither side can force mate, and draws both become
            // TB_BYTE_DRAW; illegal indexes keep V_ILLEGAL.
            for (u8& v : val[s])
                if (v == V_UNKNOWN || v == V_DRAW) v = TB_BYTE_DRAW;
            std::vector<u8>().swap(cnt[s]);
            std::vector<u8>().swap(conv[s]);
        }
        return true;
    }
};

bool write_file(const char* directory, int id, int side) {
    const TbMaterial& m = tb_materials[id];
    char name[32];
    tb_file_name(m, side, name, sizeof name);
    std::string path = directory;
    // A '/' goes between the directory and the file name when the directory does not already end
    // in one.
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    const std::vector<u8>& data = finished[id][side];
    TbHeader header;
    // The header carries a checksum of the value bytes that follow it.
    tb_fill_header(header, m, side, tb_checksum(TB_CHECKSUM_SEED, data.data(), data.size()));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(&header, sizeof header, 1, f) == 1 && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose is called even after a failed write, and its own failure also makes the result false.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// The tables a capture or a promotion leads to.
std::vector<int> sources(int id) {
    std::vector<int> out;
    const TbMaterial& m = tb_materials[id];
    auto add = [&](const i32* counts) {
        const int t = tb_find_material(counts);
        const int a = t < 0 ? -t : t;
        // Skips id 0, the table itself and repeats; a negative id names the same table with
        // colours swapped.
        if (a && a != id && std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
    };
    // The first of each colour's five counts is the pawn's, as the promotion branch reads it.
    // Removing one piece gives a capture's material, and a pawn swapped for one of its colour's
    // other types gives a promotion's. A promotion that captures changes two counts, but its table
    // is a source of the plain promotion's table, so it is finished earlier.
    for (int k = 0; k < 10; k++) {
        if (!m.counts[k]) continue;
        i32 c[10];
        std::memcpy(c, m.counts, sizeof c);
        c[k]--;
        add(c);
        if (k % 5 == 0)  // a pawn promotes
            for (int p = 1; p < 5; p++) {
                c[k - k % 5 + p]++;
                add(c);
                c[k - k % 5 + p]--;
            }
    }
    return out;
}

int longest_mate(int id) {
    int most = 0;
    // Only wins (odd plies) count, in moves: byte b means b - 1 plies and b / 2 moves; e.g. byte 6
    // is 5 plies, which is 3 moves.
    for (int s = 0; s < 2; s++)
        for (u8 b : finished[id][s])
            if (b != TB_BYTE_DRAW && b != TB_BYTE_NONE && ((b - 1) & 1)) most = std::max(most, (b - 1 + 1) / 2);
    return most;
}

}  // namespace

bool tb_generate(const char* directory, const char* const* names, int count, int threads, bool verbose) {
    init_tb_materials();
    bool wanted[TB_TABLE_COUNT + 1] = {};
    std::vector<int> stack;
    // Names must match a material exactly, and an unknown name fails before anything is built;
    // with no names every table is wanted.
    for (int k = 0; k < count; k++) {
        int found = 0;
        for (int id = 1; id <= TB_TABLE_COUNT; id++)
            if (std::strcmp(tb_materials[id].name, names[k]) == 0) found = id;
        if (!found) {
            std::fprintf(stderr, "unknown table %s\n", names[k]);
            return false;
        }
        stack.push_back(found);
    }
    if (count == 0)
        for (int id = 1; id <= TB_TABLE_COUNT; id++) stack.push_back(id);
    // This closes the set under sources, so every wanted table's sources are wanted too and will
    // reach DONE.
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        if (wanted[id]) continue;
        wanted[id] = true;
        for (int s : sources(id)) stack.push_back(s);
    }

    enum { PENDING, RUNNING, DONE };
    int state[TB_TABLE_COUNT + 1] = {};
    std::mutex mutex;
    std::condition_variable changed;
    bool failed = false;

    // Each worker, the caller included, holds the mutex while it scans, takes the first pending
    // table whose sources are all DONE, builds it without the lock, then marks it DONE under the
    // lock and wakes the others.
    auto worker = [&]() {
        std::unique_lock<std::mutex> lock(mutex);
        while (!failed) {
            int pick = 0, open = 0;
            for (int id = 1; id <= TB_TABLE_COUNT; id++) {
                if (!wanted[id] || state[id] == DONE) continue;
                open++;
                if (state[id] != PENDING || pick) continue;
                bool ready = true;
                for (int s : sources(id)) ready = ready && state[s] == DONE;
                if (ready) pick = id;
            }
            // With nothing left open, this worker ends.
            if (open == 0) break;
            if (!pick) {
                // Tables are pending but none is ready, so the worker waits until another one
                // finishes a table.
                changed.wait(lock);
                continue;
            }
            state[pick] = RUNNING;
            lock.unlock();
            const auto start = std::chrono::steady_clock::now();
            Generator g(pick);
            bool ok = g.run();
            if (ok) {
                // finished is filled before DONE is set under the mutex, and a table starts only
                // after its sources show DONE under that same mutex.
                for (int s = 0; s < 2; s++) finished[pick][s] = std::move(g.val[s]);
                ok = write_file(directory, pick, WHITE) && write_file(directory, pick, BLACK);
            } else {
                std::fprintf(stderr, "%s: mates too long for the value bytes\n", tb_materials[pick].name);
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            lock.lock();
            // One failure stops every worker at its next scan; a table already running is finished
            // first.
            if (!ok) failed = true;
            if (ok && verbose)
                std::printf("%-6s longest mate %3d moves  %.1f s\n", tb_materials[pick].name, longest_mate(pick),
                            seconds);
            state[pick] = DONE;
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    // threads counts the caller, so threads - 1 extra threads start, and none start when threads
    // is 1 or less.
    for (int t = 1; t < std::max(threads, 1); t++) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    // The in-memory tables are released once all workers have been joined.
    for (auto& pair : finished)
        for (std::vector<u8>& v : pair) std::vector<u8>().swap(v);
    std::fflush(stdout);
    return !failed;
}
