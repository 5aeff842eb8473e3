#include "book/book_choice.h"

#include "tests/book/book_support.h"

namespace {

using BookChoice = BookTest;

constexpr u8 PREFERRED = BOOK_PREFERRED;
constexpr u8 TOURNAMENT = BOOK_TOURNAMENT_PREFERRED;

Move choose(MoveList& list, std::string* out = nullptr, int verbose = 0, const MoveEntry* stored = nullptr,
            i32 stored_count = 0) {
    Move m = 0;
    std::string text = capture_stdout([&] { m = choose_from(list.moves, list.count, verbose, stored, stored_count); });
    if (out) *out = text;
    return m;
}

std::string text_of(Move m) {
    char buf[8];
    format_move(m, buf);
    return buf;
}

// The entries of list the last choice left the caller to keep, or "-" for none.
std::string kept_list(const MoveList& list) {
    if (choice_kept == 0) return "-";
    MoveList kept(std::vector<const char*>{});
    for (int i = 0; i < choice_kept; i++) kept.moves[kept.count++] = list.moves[i];
    return kept.text();
}

TEST_F(BookChoice, AHandMadeBookFileAnswersTheFirstMoves) {
    ScratchDir dir;
    Position after_e4 = thread_position(0);
    play(after_e4, "e2e4");
    write_file("Book.obk", std::string("\x95\x51\x8E\xCE\xCE\x8E\x63\xDA\x00\x00\x01\x0A", 12) +
                               book_record(key_of(after_e4, "e7e5"), 0, BOOK_PREFERRED, 1));
    // As at start-up: the default path, not loaded yet.
    EXPECT_EQ(capture_stdout(load_book), "Opening Book: 2 entries loaded\n");

    MoveList list;
    use_randoms({17, 5});
    std::string out;
    EXPECT_EQ(text_of(choose(list, &out, 1)), "e2e4");
    EXPECT_EQ(out, "Bookmove available ...\nSelection Process: (random = 5)\n e2e4 100% ( 0 - 99) *\n");
    EXPECT_EQ(kept_list(list), "e2e4");
    EXPECT_EQ(list.count, 20);

    thread_position(0) = after_e4;
    protocol_mode = PROTOCOL_UCI;
    MoveList replies;
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(replies, &out, 1)), "e7e5");
    EXPECT_EQ(out,
              "info string Bookmove available ...\ninfo string Selection Process: (random = 0)\n"
              "info string  e7e5 100% ( 0 - 99) *\n");
    EXPECT_EQ(kept_list(replies), "e7e5");
}

// The worked shares, with the drawn number fixed at the interval edges.
TEST_F(BookChoice, SharesAndTheRandomPick) {
    struct {
        std::vector<TestEntry> book;
        int r;
        const char* chosen;
        const char* printout;
    } cases[] = {
        {{{"e2e4", 0, PREFERRED, 1}, {"d2d4", 0, PREFERRED, 1}, {"g1f3", 0, PREFERRED, 2}}, 0, "e2e4",
         " e2e4  25% ( 0 - 24) *\n d2d4  25% (25 - 49)  \n g1f3  50% (50 - 99)  \n"},
        {{{"e2e4", 0, PREFERRED, 1}, {"d2d4", 0, PREFERRED, 1}, {"g1f3", 0, PREFERRED, 2}}, 25, "d2d4", nullptr},
        {{{"e2e4", 0, PREFERRED, 1}, {"d2d4", 0, PREFERRED, 1}, {"g1f3", 0, PREFERRED, 2}}, 99, "g1f3", nullptr},
        // Unflagged moves share by weight and by score.
        {{{"e2e4", 10, 0, 3}, {"d2d4", -20, 0, 1}}, 72, "e2e4", " e2e4  73% ( 0 - 72) *\n d2d4  26% (73 - 98)  \n"},
        {{{"e2e4", 10, 0, 3}, {"d2d4", -20, 0, 1}}, 73 + 99, "d2d4", nullptr},  // drawn modulo the total 99
        // A preferred move leaves the others out whatever their scores.
        {{{"e2e4", -500, PREFERRED, 1}, {"d2d4", 300, 0, 50}}, 0, "e2e4", " e2e4 100% ( 0 - 99) *\n"},
        // 50 or more below the best score (an avoided move's): the weight half only.
        {{{"e2e4", 0, 0, 1}, {"d2d4", 0, 0, 1}, {"c2c4", 100, BOOK_AVOID, 1}}, 49, "d2d4",
         " e2e4  25% ( 0 - 24)  \n d2d4  25% (25 - 49) *\n"},
    };
    for (const auto& c : cases) {
        set_book(c.book);
        MoveList list({"e2e4", "d2d4", "g1f3", "c2c4", "b1c3"});
        use_randoms({99, c.r});
        std::string out;
        EXPECT_EQ(text_of(choose(list, &out, 1)), c.chosen) << c.r;
        if (c.printout) {
            EXPECT_EQ(out.substr(out.find('\n', out.find('\n') + 1) + 1), c.printout) << c.r;
        }
        EXPECT_EQ(randoms_drawn, 2u);
    }
}

TEST_F(BookChoice, TournamentPreferredMoves) {
    // With only tournament-preferred hits: shares by weight when the
    // tournament book is on, by weight and score when it is off.
    set_book({{"e2e4", -100, TOURNAMENT, 1}, {"d2d4", 0, TOURNAMENT, 3}});
    MoveList list;
    std::string out;
    use_randoms({0, 0});
    set_option_value(OPTION_TOURNAMENT_BOOK, "true");
    choose(list, &out, 1);
    EXPECT_NE(out.find(" e2e4  25% ( 0 - 24) *\n d2d4  75% (25 - 99)"), std::string::npos) << out;
    set_option_value(OPTION_TOURNAMENT_BOOK, "false");
    use_randoms({0, 0});
    choose(list, &out, 1);
    EXPECT_NE(out.find(" e2e4  12% ( 0 - 11) *\n d2d4  87% (12 - 98)"), std::string::npos) << out;

    // Both kinds: the tournament flag picks the candidates.
    set_book({{"e2e4", 0, PREFERRED, 1}, {"d2d4", 0, TOURNAMENT, 1}});
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(list)), "e2e4");
    set_option_value(OPTION_TOURNAMENT_BOOK, "true");
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(list)), "d2d4");
    // A tournament-avoided move is kept from the score candidates.
    set_book({{"e2e4", 0, BOOK_TOURNAMENT_AVOID, 1}, {"d2d4", 0, 0, 1}});
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(list, &out, 1)), "d2d4");
    EXPECT_EQ(out.find("e2e4"), std::string::npos);
}

TEST_F(BookChoice, AvoidedMoves) {
    // Every move of the list avoided: nothing chosen, nothing removed or kept.
    set_book({{"e2e4", 0, BOOK_AVOID, 1}, {"d2d4", 0, BOOK_AVOID, 1}});
    MoveList both({"e2e4", "d2d4"});
    EXPECT_EQ(choose(both), 0);
    EXPECT_EQ(both.text(), "e2e4 d2d4");
    EXPECT_EQ(choice_kept, 0);

    // The avoided ones go, each judged by its own entry as the list shrinks.
    MoveList three({"e2e4", "g1f3", "d2d4"});
    EXPECT_EQ(choose(three), 0);
    EXPECT_EQ(three.text(), "g1f3");
    EXPECT_EQ(kept_list(three), "g1f3");

    // No candidate and more than one unknown move: no division, no choice.
    MoveList wide({"e2e4", "d2d4", "g1f3", "c2c4"});
    EXPECT_EQ(choose(wide), 0);
    EXPECT_EQ(wide.count, 2);
}

TEST_F(BookChoice, MoreThanAHundredCandidatesRoundToNothing) {
    set_thread_position("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    MoveList list;
    ASSERT_GT(list.count, 100);
    std::vector<TestEntry> book;
    std::vector<std::string> texts(static_cast<std::size_t>(list.count));
    for (int i = 0; i < list.count; i++) {
        char buf[8];
        format_move(list.moves[i].move, buf);
        texts[static_cast<std::size_t>(i)] = buf;
    }
    for (const std::string& t : texts) book.push_back({t.c_str(), 0, PREFERRED, 1});
    set_book(book);
    const i32 count = list.count;
    EXPECT_EQ(choose(list), 0);
    EXPECT_EQ(list.count, count);
}

TEST_F(BookChoice, OwnBookAndBlindness) {
    set_book({{"e2e4", 0, PREFERRED, 1}});
    MoveList list;
    set_option_value(OPTION_OWN_BOOK, "false");
    use_randoms({0, 0});
    EXPECT_EQ(choose(list), 0);
    EXPECT_EQ(randoms_drawn, 0u);
    set_option_value(OPTION_OWN_BOOK, "true");

    set_option_value(OPTION_BLINDNESS_BOOK, "100");
    for (int r = 0; r < 100; r++) {
        use_randoms({r, 0});
        EXPECT_EQ(choose(list), 0) << r;
    }
    set_option_value(OPTION_BLINDNESS_BOOK, "30");
    use_randoms({29, 0});
    EXPECT_EQ(choose(list), 0);
    use_randoms({30, 0});
    EXPECT_EQ(text_of(choose(list)), "e2e4");
    set_option_value(OPTION_BLINDNESS_BOOK, "0");
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(list)), "e2e4");
}

TEST_F(BookChoice, OnlyTheCallersMovesAreJudged) {
    set_book({{"e2e4", 0, PREFERRED, 1}, {"d2d4", 0, PREFERRED, 1}});
    // A list stored for the position names d2d4 first and holds stale entries
    // that fit no board; the caller (as under "searchmoves") offers e2e4 only.
    MoveEntry stale[MAX_MOVES] = {};
    stale[0] = {move_of("d2d4"), 0};
    stale[1] = {make_move_code(sq("e2"), sq("e4"), 7), 0};
    stale[2] = {move_of("e2e4"), SCORE_ILLEGAL};
    MoveList list({"e2e4"});
    for (int r = 0; r < 4; r++) {
        use_randoms({0, r});
        EXPECT_EQ(text_of(choose(list, nullptr, 0, stale, 3)), "e2e4");
        EXPECT_EQ(list.text(), "e2e4");
    }
    EXPECT_EQ(kept_list(list), "e2e4");
    // A move of the caller's that fits no board has no key and no hit; the
    // move after it keeps its own.
    MoveList unfit({"e3e4", "e2e4"});
    use_randoms({0, 0});
    EXPECT_EQ(text_of(choose(unfit)), "e2e4");

    // The stored order carries over to the caller's moves.
    set_book({{"e2e4", 0, BOOK_AVOID, 1}});
    MoveEntry order[MAX_MOVES] = {};
    order[0] = {move_of("d2d4"), SCORE_ILLEGAL};
    order[1] = {move_of("g1f3"), 40};
    MoveList three({"e2e4", "g1f3", "d2d4"});
    EXPECT_EQ(choose(three, nullptr, 0, order, 2), 0);
    EXPECT_EQ(three.text(), "d2d4 g1f3");
    EXPECT_EQ(three.moves[0].score, SCORE_ILLEGAL);
    EXPECT_EQ(kept_list(three), "d2d4 g1f3");
    // Also when the book is off.
    set_option_value(OPTION_OWN_BOOK, "false");
    MoveList again({"e2e4", "g1f3", "d2d4"});
    EXPECT_EQ(choose(again, nullptr, 0, order, 2), 0);
    EXPECT_EQ(again.text(), "d2d4 g1f3 e2e4");
    EXPECT_EQ(choice_kept, 0);
}

TEST_F(BookChoice, AnEmptyListOrAnUnknownPositionGivesNoMove) {
    set_book({{"e2e4", 0, PREFERRED, 1}});
    MoveList none(std::vector<const char*>{});
    EXPECT_EQ(choose(none), 0);
    set_thread_position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    MoveList list;
    std::string out;
    EXPECT_EQ(choose(list, &out, 1), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(kept_list(list), "-");
}

// Needs the search: the root driver plays the book move of a timed game at once.
}  // namespace
