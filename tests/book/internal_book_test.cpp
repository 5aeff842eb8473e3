/*
 * Tests the internal book builder. It builds books from hand-written move lines and from the
 * built-in line table, then checks entry keys, flags and counts, and the move sets and odds the
 * choice sees. Moves in a line are separated by blanks or '-' and are played from the start
 * position, each keyed in the position it is played from; a line stops at its first bad move.
 * Every test starts from the BookTest fixture's empty book. Builds under each INDEX_CASES
 * allocation script must give identical entries, and play_line walks the built-in table on its
 * own, independent of the builder.
 */
#include "book/internal_book.h"

#include <chrono>
#include <cstring>
#include <set>

#include "book/book_choice.h"
#include "tests/book/book_support.h"

namespace {

using InternalBook = BookTest;

// build_book_from_lines reads a null-terminated array of C strings, so the copy gets a trailing
// nullptr before its data is passed.
void build_from(std::vector<const char*> lines) {
    lines.push_back(nullptr);
    build_book_from_lines(lines.data());
}

// The entry of move in pos, or null.
const BookEntry* entry_of(const Position& pos, const char* move) {
    // Unlike find_book_entry, this scan ignores weight and returns the first entry with the key in
    // book order; key_of also fails the test if the move cannot be keyed.
    const u64 key = key_of(pos, move);
    for (i32 i = 0; i < book_count; i++)
        if (book_entries[i].key == key) return &book_entries[i];
    return nullptr;
}

TEST_F(InternalBook, FixtureLines) {
    Position pos;
    parse_fen_into(pos, START_FEN);

    // A '-' after a move marks that move avoided, so b1c3 gets flags 12 while the moves followed
    // by a blank or by the line's end get 3.
    build_from({"b1c3-c7c5 e2e4"});
    ASSERT_EQ(book_count, 3);
    EXPECT_EQ(book_entries[0].key, key_of(pos, "b1c3"));
    Position p = pos;
    play(p, "b1c3");
    EXPECT_EQ(book_entries[1].key, key_of(p, "c7c5"));
    play(p, "c7c5");
    EXPECT_EQ(book_entries[2].key, key_of(p, "e2e4"));
    const u8 flags[] = {12, 3, 3};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(book_entries[i].flags, flags[i]) << i;
        EXPECT_EQ(book_entries[i].weight, 1);
        EXPECT_EQ(book_entries[i].score, 0);
    }

    // "?" is skipped like a blank; a truncated last move adds nothing.
    build_from({"e2e4 e7e5? g1f3", "e2e4 c7c5 g1f"});
    // Four entries: e2e4, e7e5 and g1f3 from the first line, and c7c5 from the second. The
    // repeated e2e4 is not added again, and "g1f" adds nothing.
    EXPECT_EQ(book_count, 4);
    p = pos;
    play(p, "e2e4");
    ASSERT_NE(entry_of(p, "e7e5"), nullptr);
    EXPECT_EQ(entry_of(p, "e7e5")->flags, BOOK_PREFERRED | BOOK_TOURNAMENT_PREFERRED);
    ASSERT_NE(entry_of(p, "c7c5"), nullptr);

    // Castling is played as castling and keyed with the rook's corner.
    build_from({"e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3"});
    ASSERT_EQ(book_count, 9);
    // The signature matches the one book_key gives e1g1 in the castling position of the file
    // tests, so the king's move is keyed as castling.
    EXPECT_EQ(book_entries[6].key >> 48, 0x18C5u);
    p = pos;
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1", "g8f6"}) play(p, m);
    EXPECT_EQ(book_entries[8].key, key_of(p, "d2d3"));
}

TEST_F(InternalBook, ALineStopsAtABadMove) {
    struct {
        const char* line;
        i32 entries;
    } cases[] = {
        {"e2e4 e2e4 d2d4", 1},     // illegal: the pawn has gone
        {"e2e4 e7e5 e1e3 d2d4", 2},
        {"e2e9 d2d4", 0},          // no such square
        {"e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1h1", 8},
        {"d2d4 e7e5 d4e5 f8b4 c2c3 a7a6 e5e6 a6a5 e6f7 e8e7 f7g8q", 11},  // a promotion is a move
    };
    // Each build replaces the previous book, so the count is the number of moves played before the
    // bad one; in the fourth line e1h1 is rejected as a castling move.
    for (const auto& c : cases) {
        build_from({c.line});
        EXPECT_EQ(book_count, c.entries) << c.line;
    }
}

TEST_F(InternalBook, TheFirstLineOfAPairDecides) {
    // When two lines share a move, its flags come from the line built first; the later line's mark
    // on e2e4 is ignored, but its new move g1f3 is still added.
    build_from({"e2e4-e7e5", "e2e4 e7e5 g1f3"});
    ASSERT_EQ(book_count, 3);
    EXPECT_EQ(book_entries[0].flags, BOOK_AVOID | BOOK_TOURNAMENT_AVOID);
    build_from({"e2e4 e7e5", "e2e4-e7e5 g1f3"});
    EXPECT_EQ(book_entries[0].flags, BOOK_PREFERRED | BOOK_TOURNAMENT_PREFERRED);
}

TEST_F(InternalBook, BuildingLeavesTheGamePositionAloneAndRepeats) {
    // parse_fen sets root_position. The build must play its lines elsewhere, and memcmp checks the
    // game position byte for byte.
    parse_fen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const Position before = root_position;
    const auto t0 = std::chrono::steady_clock::now();
    build_internal_book();
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    const i32 first = book_count;
    // A second build gives the same count, so each build starts the book afresh rather than
    // appending.
    build_internal_book();
    EXPECT_EQ(book_count, first);
    EXPECT_EQ(std::memcmp(&before, &root_position, sizeof(Position)), 0);
    // An index, not a scan per entry: well under a second even unoptimised.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 1000);
}

// The duplicate test of the build works alike with every index and with none.
TEST_F(InternalBook, EveryIndexBuildsTheSameBook) {
    std::vector<BookEntry> reference;
    for (const IndexCase& c : INDEX_CASES) {
        // The first case, with the full index, sets the reference; the compact and no-index builds
        // must match it entry by entry, in order.
        script_allocations(c.allocations);
        build_internal_book();
        EXPECT_EQ(book_index, c.index);
        if (reference.empty()) {
            reference.assign(book_entries, book_entries + book_count);
            continue;
        }
        ASSERT_EQ(book_count, static_cast<i32>(reference.size())) << c.index;
        for (i32 i = 0; i < book_count; i++) {
            EXPECT_EQ(book_entries[i].key, reference[i].key) << c.index << " entry " << i;
            EXPECT_EQ(book_entries[i].flags, reference[i].flags) << c.index << " entry " << i;
        }
    }
}

// Walks a line strictly: every move well-formed and legal; returns the moves
// with their marks, or an error text.
std::string play_line(const char* line, Position& pos, std::vector<std::pair<Move, bool>>& moves) {
    // Stricter than the builder: a remainder shorter than four characters, an off-board square, a
    // move not in the legal list or a separator other than a blank or '-' ends the walk with a
    // reason.
    const char* p = line;
    while (*p) {
        if (std::strlen(p) < 4) return "truncated";
        Move m = move_of(p);
        if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8' || p[2] < 'a' || p[2] > 'h' || p[3] < '1' || p[3] > '8')
            return "malformed";
        p += 4;
        // move_of reads the promotion letter from the same start, and p then steps past the
        // letter.
        if (*p && std::strchr("qrbn", *p)) {
            m = move_of(p - 4);
            p++;
        }
        MoveEntry list[MAX_MOVES];
        const int n = gen_legal_moves(0, pos, list);
        bool legal = false;
        for (int i = 0; i < n; i++) legal |= list[i].move == m;
        if (!legal) return "illegal";
        // The mark is read after any promotion letter: '-' means the move just played is avoided.
        const bool avoided = *p == '-';
        moves.push_back({m, avoided});
        int captured;
        make_move(pos, m, captured);
        if (*p && *p != ' ' && *p != '-') return "bad separator";
        if (*p) p++;
    }
    return "";
}

TEST_F(InternalBook, EveryLineIsLegalSortedAndShort) {
    std::set<std::string> seen;
    const char* previous = nullptr;
    int lines = 0, medium = 0;
    // book_lines ends with a null pointer. Each line must compare strictly greater than the one
    // before, so a repeated line also fails.
    for (const char* const* line = book_lines; *line; line++, lines++) {
        Position pos;
        parse_fen_into(pos, START_FEN);
        std::vector<std::pair<Move, bool>> moves;
        EXPECT_EQ(play_line(*line, pos, moves), "") << *line;
        EXPECT_LT(moves.size(), 200u) << *line;
        // Counts lines of 12 to 20 moves; more than half of all lines must fall in that range.
        if (moves.size() >= 12 && moves.size() <= 20) medium++;
        if (previous) {
            EXPECT_LT(std::strcmp(previous, *line), 0) << *line;
        }
        previous = *line;
    }
    EXPECT_GE(lines, 500);
    EXPECT_GT(medium, lines / 2);
}

// The preferred and avoided book moves of the position after the moves given.
void expect_move_sets(std::vector<const char*> path, const std::set<std::string>& preferred,
                      const std::set<std::string>& avoided) {
    Position pos;
    parse_fen_into(pos, START_FEN);
    for (const char* m : path) play(pos, m);
    MoveEntry list[MAX_MOVES];
    const int n = gen_legal_moves(0, pos, list);
    std::set<std::string> got_preferred, got_avoided;
    for (int i = 0; i < n; i++) {
        char text[8];
        format_move(list[i].move, text);
        const BookEntry* e = entry_of(pos, text);
        if (!e) continue;
        (e->flags == (BOOK_AVOID | BOOK_TOURNAMENT_AVOID) ? got_avoided : got_preferred).insert(text);
        EXPECT_TRUE(e->flags == 3 || e->flags == 12) << text;
    }
    EXPECT_EQ(got_preferred, preferred) << path.size();
    EXPECT_EQ(got_avoided, avoided) << path.size();
}

TEST_F(InternalBook, MoveSetsOfTheFirstMoves) {
    build_internal_book();
    expect_move_sets({}, {"e2e4", "d2d4", "g1f3", "c2c4"}, {"b1c3", "b2b3", "b2b4", "e2e3", "f2f4", "g2g3", "g2g4"});
    expect_move_sets({"e2e4"}, {"c7c5", "c7c6", "d7d5", "d7d6", "e7e5", "e7e6", "g7g6", "g8f6"}, {"b8c6"});
    expect_move_sets({"d2d4"}, {"c7c5", "d7d5", "d7d6", "e7e6", "f7f5", "g8f6"}, {"c7c6", "g7g6"});
}

TEST_F(InternalBook, EachPreferredFirstMoveGetsAQuarter) {
    build_internal_book();
    MoveList list;
    use_randoms({0, 0});
    std::string out = capture_stdout([&] { choose_from(list.moves, list.count, 1); });
    int quarters = 0;
    // With the verbose printout, exactly four lines must show a 25% share, one for each preferred
    // first move.
    for (const std::string& line : lines_of(out)) quarters += line.find(" 25% (") != std::string::npos;
    EXPECT_EQ(quarters, 4) << out;
}

}  // namespace
