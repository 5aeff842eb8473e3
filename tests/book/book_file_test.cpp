#include "book/book_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "book/book_choice.h"
#include "tests/book/book_support.h"

namespace {

using BookFile = BookTest;

u64 signature(const char* fen, const char* move) {
    Position pos;
    parse_fen_into(pos, fen);
    return key_of(pos, move) >> 48;
}

const char* const CASTLING_WHITE = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const CASTLING_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
const char* const PROMOTION = "8/P6k/8/8/8/8/8/K7 w - - 0 1";
const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

TEST_F(BookFile, MoveSignaturesAndWholeKeys) {
    struct {
        const char* fen;
        const char* move;
        u64 signature;
    } cases[] = {
        {START_FEN, "e2e4", 0xDA63},      {AFTER_E4, "e7e5", 0xDA63},       {START_FEN, "g1f3", 0x9F99},
        {CASTLING_WHITE, "e1g1", 0x18C5}, {CASTLING_BLACK, "e8g8", 0x18C5}, {CASTLING_WHITE, "e1c1", 0xA2D4},
        {PROMOTION, "a7a8q", 0x4D88},
    };
    for (const auto& c : cases) EXPECT_EQ(signature(c.fen, c.move), c.signature) << c.move;
    EXPECT_NE(signature(PROMOTION, "a7a8q"), signature(PROMOTION, "a7a8n"));

    Position pos;
    parse_fen_into(pos, START_FEN);
    EXPECT_EQ(key_of(pos, "e2e4"), 0xDA638ECECE8E5195ULL);
    play(pos, "e2e4");
    EXPECT_EQ(key_of(pos, "e7e5"), 0xDA635877B6492E0AULL);
}

TEST_F(BookFile, MovesThatDoNotFitTheBoardHaveNoKey) {
    Position pos;
    parse_fen_into(pos, START_FEN);
    u64 key = 0;
    EXPECT_FALSE(book_key(pos, move_of("e3e4"), key));  // empty origin
    for (int promotion = 5; promotion <= 7; promotion++)
        EXPECT_FALSE(book_key(pos, make_move_code(sq("a2"), sq("a3"), promotion), key)) << promotion;
    EXPECT_TRUE(book_key(pos, make_move_code(sq("a2"), sq("a3"), 4), key));
}

TEST_F(BookFile, RecordsAreDecodedFieldByField) {
    ScratchDir dir;
    // The example record of e2e4, then one with a negative score.
    const std::string bytes = std::string("\x95\x51\x8E\xCE\xCE\x8E\x63\xDA\x00\x00\x01\x0A", 12) +
                              book_record(0x0123456789ABCDEFULL, -257, 0x8C, 255);
    write_file("book.obk", bytes);
    EXPECT_EQ(set_book_path("book.obk"), "Opening Book: 2 entries loaded\n");
    ASSERT_EQ(book_count, 2);
    EXPECT_EQ(book_entries[0].key, 0xDA638ECECE8E5195ULL);
    EXPECT_EQ(book_entries[0].score, 0);
    EXPECT_EQ(book_entries[0].flags, 1);
    EXPECT_EQ(book_entries[0].weight, 10);
    EXPECT_EQ(book_entries[1].key, 0x0123456789ABCDEFULL);
    EXPECT_EQ(book_entries[1].score, -257);
    EXPECT_EQ(book_entries[1].flags, 0x8C);
    EXPECT_EQ(book_entries[1].weight, 255);
}

TEST_F(BookFile, FileSizesAndMessagesInBothModes) {
    ScratchDir dir;
    write_file("25.obk", std::string(25, '\x01'));
    write_file("11.obk", std::string(11, '\x01'));
    write_file("0.obk", "");
    EXPECT_EQ(set_book_path("25.obk"), "Opening Book: 2 entries loaded\n");
    EXPECT_EQ(book_count, 2);
    EXPECT_EQ(set_book_path("11.obk"), "Opening Book: 0 entries loaded\n");
    EXPECT_EQ(book_count, 0);
    protocol_mode = PROTOCOL_UCI;
    EXPECT_EQ(set_book_path("25.obk"), "info string Opening Book: 2 entries loaded\n");
    EXPECT_EQ(set_book_path("0.obk"), "info string Opening Book: 0 entries loaded\n");
    EXPECT_EQ(set_book_path("missing.obk"),
              "info string Cannot open missing.obk, a small internal book will be used instead!\n");
    EXPECT_GT(book_count, 0);
}

TEST_F(BookFile, TheSamePathIsLoadedOnce) {
    ScratchDir dir;
    write_file("a.obk", book_record(1, 0, 1, 1));
    write_file("b.obk", book_record(2, 0, 1, 1) + book_record(3, 0, 1, 1));
    EXPECT_EQ(set_book_path("a.obk"), "Opening Book: 1 entries loaded\n");
    // A rewritten file under the loaded path is not read again.
    write_file("a.obk", book_record(4, 0, 1, 1) + book_record(5, 0, 1, 1));
    EXPECT_EQ(capture_stdout(load_book), "");
    EXPECT_EQ(book_count, 1);
    EXPECT_EQ(set_book_path("b.obk"), "Opening Book: 2 entries loaded\n");
    EXPECT_EQ(book_entries[1].key, 3u);
    // A failed path is remembered too: no second internal build.
    EXPECT_EQ(set_book_path("none.obk"), "Cannot open none.obk, a small internal book will be used instead!\n");
    const i32 internal = book_count;
    EXPECT_EQ(capture_stdout(load_book), "");
    EXPECT_EQ(book_count, internal);
}

TEST_F(BookFile, AnEmptyPathFallsBackToTheInternalBook) {
    ScratchDir dir;
    set_book_path("x.obk");
    EXPECT_EQ(set_book_path(""), "Cannot open , a small internal book will be used instead!\n");
    EXPECT_GT(book_count, 1000);
}

TEST_F(BookFile, DirectoriesFifosAndDevicesCannotBeOpened) {
    ScratchDir dir;
    ASSERT_EQ(mkdir("folder.obk", 0700), 0);
    ASSERT_EQ(mkfifo("pipe.obk", 0600), 0);
    for (const char* path : {"folder.obk", "pipe.obk", "/dev/zero"}) {
        reset_book();
        EXPECT_EQ(set_book_path(path), std::string("Cannot open ") + path + ", a small internal book will be used instead!\n");
        EXPECT_GT(book_count, 1000) << path;
    }
}

TEST_F(BookFile, OwnBookOffNeitherLoadsNorRemembersAPath) {
    ScratchDir dir;
    write_file("a.obk", book_record(1, 0, 1, 1));
    write_file("b.obk", book_record(2, 0, 1, 1) + book_record(3, 0, 1, 1));
    set_book_path("a.obk");
    set_option_value(OPTION_OWN_BOOK, "false");
    EXPECT_EQ(set_book_path("b.obk"), "");
    EXPECT_EQ(book_count, 1);
    EXPECT_EQ(loaded_book_path, "a.obk");
    // Turning it on loads nothing until the path changes again.
    set_option_value(OPTION_OWN_BOOK, "true");
    EXPECT_EQ(book_count, 1);
    EXPECT_EQ(capture_stdout(load_book), "Opening Book: 2 entries loaded\n");
}

TEST_F(BookFile, TheFirstRecordWithAWeightCounts) {
    ScratchDir dir;
    const Position& start = thread_position(0);
    // e2e4: weight 0 and avoided (skipped), then weight 3 unflagged (counts),
    // then avoided with weight 7 (never reached).
    write_file("dup.obk", book_record(key_of(start, "d2d4"), 0, 0, 1) + book_record(key_of(start, "e2e4"), 0, BOOK_AVOID, 0) +
                              book_record(key_of(start, "e2e4"), 0, 0, 3) +
                              book_record(key_of(start, "e2e4"), 0, BOOK_AVOID, 7));
    set_book_path("dup.obk");
    MoveList list({"e2e4", "d2d4"});
    use_randoms({0, 61});
    std::string out;
    Move m = 0;
    out = capture_stdout([&] { m = choose_from(list.moves, list.count, 1); });
    EXPECT_EQ(m, move_of("e2e4"));
    EXPECT_EQ(out,
              "Bookmove available ...\nSelection Process: (random = 61)\n"
              " e2e4  62% ( 0 - 61) *\n"
              " d2d4  37% (62 - 98)  \n");
}

// A book that can be read but not held: one line saying so and the internal
// book, as for a file that cannot be opened; never an empty book called loaded.
TEST_F(BookFile, ABookThatCannotBeHeldFallsBackToTheInternalBook) {
    ScratchDir dir;
    write_file("big.obk", book_record(1, 0, 1, 1) + book_record(2, 0, 1, 1));
    // More records than a table takes, without the disk space: a sparse file.
    write_file("huge.obk", "");
    ASSERT_EQ(truncate("huge.obk", (BOOK_MAX_RECORDS + 1) * BOOK_RECORD_BYTES), 0);
    const struct {
        const char* path;
        std::vector<bool> allocations;
        bool uci;
        bool internal_book;  // whether memory is left for it
    } cases[] = {
        {"big.obk", {false, true}, false, true},
        {"big.obk", {false, true}, true, true},
        {"big.obk", {false}, false, false},
        {"huge.obk", {true}, false, true},
    };
    for (const auto& c : cases) {
        set_book_path("");  // so that the path below is a change
        reset_book();
        protocol_mode = c.uci ? PROTOCOL_UCI : PROTOCOL_CONSOLE;
        script_allocations(c.allocations);
        EXPECT_EQ(set_book_path(c.path), std::string(c.uci ? "info string " : "") + "Cannot hold " + c.path +
                                             " in memory, a small internal book will be used instead!\n");
        if (c.internal_book)
            EXPECT_GT(book_count, 1000) << c.path;
        else
            EXPECT_EQ(book_count, 0) << c.path;
        // The path is remembered, as one that cannot be opened is.
        EXPECT_EQ(capture_stdout(load_book), "");
    }
}

// A book whose moves lie far apart among thousands of other records, some of
// them of the same position or the same move signature, and whose repeated
// keys come in file order: the choice is the one a walk through the file in
// order gives, whichever index the memory allows.
TEST_F(BookFile, ScatteredRecordsChooseAsTheirFileOrderSays) {
    ScratchDir dir;
    const Position& start = thread_position(0);
    const u64 e2e4 = key_of(start, "e2e4"), d2d4 = key_of(start, "d2d4"), c2c4 = key_of(start, "c2c4"),
              g1f3 = key_of(start, "g1f3");
    const u64 position = e2e4 & 0xFFFFFFFFFFFFULL;
    std::vector<std::string> records;
    u64 filler = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 6000; i++) {
        filler = filler * 6364136223846793005ULL + 1442695040888963407ULL;
        // Other moves of the start position, e2e4's signature elsewhere, any key.
        u64 key = i % 3 == 0 ? (filler & 0xFFFF000000000000ULL) | position
                  : i % 3 == 1 ? (e2e4 & 0xFFFF000000000000ULL) | (filler >> 16) : filler;
        if (key == e2e4 || key == d2d4 || key == c2c4 || key == g1f3) key ^= 1;
        records.push_back(book_record(key, 0, BOOK_PREFERRED, 1));
    }
    records[100] = book_record(d2d4, 500, BOOK_PREFERRED, 0);  // no weight: passed over
    records[1200] = book_record(e2e4, 10, 0, 3);
    records[2500] = book_record(d2d4, -20, 0, 1);
    records[3000] = book_record(e2e4, 0, BOOK_PREFERRED, 7);  // a later record of a key counts for nothing
    records[4000] = book_record(g1f3, 0, BOOK_PREFERRED, 0);
    records[4500] = book_record(c2c4, 0, BOOK_AVOID, 2);
    records[5999] = book_record(d2d4, 0, BOOK_PREFERRED, 9);
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    write_file("scattered.obk", bytes);
    set_book_path("scattered.obk");

    const struct {
        int r;
        const char* chosen;
        const char* printout;
    } cases[] = {
        {72, "e2e4",
         "Bookmove available ...\nSelection Process: (random = 72)\n e2e4  73% ( 0 - 72) *\n d2d4  26% (73 - 98)  \n"},
        {73, "d2d4",
         "Bookmove available ...\nSelection Process: (random = 73)\n e2e4  73% ( 0 - 72)  \n d2d4  26% (73 - 98) *\n"},
    };
    for (const IndexCase& index : INDEX_CASES) {
        script_allocations(index.allocations);
        loaded_book_path.clear();
        EXPECT_EQ(capture_stdout(load_book), "Opening Book: 6000 entries loaded\n");
        EXPECT_EQ(book_index, index.index);
        for (const auto& c : cases) {
            MoveList list({"g1f3", "e2e4", "c2c4", "d2d4", "b1c3"});
            use_randoms({0, c.r});
            Move m = 0;
            const std::string out = capture_stdout([&] { m = choose_from(list.moves, list.count, 1); });
            EXPECT_EQ(m, move_of(c.chosen)) << index.index << " " << c.r;
            EXPECT_EQ(out, c.printout) << index.index << " " << c.r;
        }
    }
    // The next file replaces the book and what it knew.
    write_file("other.obk", book_record(c2c4, 0, BOOK_PREFERRED, 1));
    set_book_path("other.obk");
    MoveList list({"e2e4", "d2d4", "c2c4"});
    use_randoms({0, 0});
    EXPECT_EQ(choose_from(list.moves, list.count, 0), move_of("c2c4"));
}

}  // namespace
