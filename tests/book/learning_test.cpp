/*
 * Tests the learning table's round trip through learn.lrn. load_learning reads the file's
 * little-endian records into the global learn_table and sets learn_generation, store_learning and
 * probe_learning work on that table, and save_learning writes it back. Each test starts from a
 * reset front end and a zeroed table in its own scratch folder, and most of them load before they
 * store or save. The cases cover which records a load keeps, how ages and the generation come out,
 * saves through links or with a tail past the table, files that are not regular files, and saves
 * that fail and must leave the old file untouched.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <iterator>
#include <limits>

#include "book/learning.h"
#include "tests/frontend/front_support.h"

namespace {

// One record as the file holds it, little-endian.
std::string record(u64 key, i32 depth, i32 score, u32 age, u32 reserved = 0) {
    // The record starts zero-filled. The key takes bytes 0 to 7 and depth, score, age and reserved
    // take four bytes each from offsets 8, 12, 16 and 20. Any bytes past those stay zero.
    std::string r(LEARN_RECORD_BYTES, '\0');
    // Lowest byte first: key 0x0123456789ABCDEF puts 0xEF in r[0] and 0x01 in r[7].
    for (int i = 0; i < 8; i++) r[i] = static_cast<char>(key >> (8 * i));
    for (int i = 0; i < 4; i++) {
        // Casting to u32 before the shift writes the two's-complement bytes of a negative value:
        // -30001 is 0xFFFF8ACF, so offsets 12 to 15 get CF 8A FF FF.
        r[8 + i] = static_cast<char>(static_cast<u32>(depth) >> (8 * i));
        r[12 + i] = static_cast<char>(static_cast<u32>(score) >> (8 * i));
        r[16 + i] = static_cast<char>(age >> (8 * i));
        r[20 + i] = static_cast<char>(reserved >> (8 * i));
    }
    return r;
}

void clear_learning() {
    // An all-zero entry, with key 0, is what these tests treat as empty.
    std::memset(learn_table, 0, sizeof learn_table);
    // The FIFO test expects a load that reads nothing to leave this 0 in place.
    learn_generation = 0;
}

// Also true for an empty folder. The tests use it to check that a save, or a failed save, leaves
// nothing beside learn.lrn, such as a temporary file.
bool only_learn_file_in(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename() != "learn.lrn") return false;
    return true;
}

// Drops root rights in a child process, so that file permissions apply to it.
bool become_nobody() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

// The tests expect load_learning and save_learning to use learn.lrn inside this fixture's scratch
// folder.
class LearningTest : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        reset_front_end();
        clear_learning();
    }
    // Clears the table again so the global table and generation do not carry into the next test.
    void TearDown() override { clear_learning(); }
    std::filesystem::path file() const { return dir.path / "learn.lrn"; }
};

// With no file, a load creates an empty one. Saving then writes all LEARN_FILE_BYTES of the table,
// even though every entry is empty.
TEST_F(LearningTest, NoFileCreatesAnEmptyOneAndSavingWritesTheWholeTable) {
    load_learning();
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(std::filesystem::file_size(file()), 0u);
    // With no records the generation is 1, one more than the highest age, which is 0.
    EXPECT_EQ(learn_generation, 1u);
    EXPECT_EQ(capture_stdout(save_learning), "");
    EXPECT_EQ(read_file(file()), std::string(LEARN_FILE_BYTES, '\0'));
    EXPECT_TRUE(only_learn_file_in(dir.path));
}

// The first record uses a negative score and a reserved word with every byte set, so a sign or
// byte-order slip shows up.
TEST_F(LearningTest, RecordsAreReadAndWrittenFieldByFieldLittleEndian) {
    const std::string head = record(0x0123456789ABCDEFull, 25600, -30001, 0, 0xCAFEF00D) +
                             record(0xFEDCBA9876543210ull, 2560, 35, 4, 7);
    write_file(file(), head);
    load_learning();
    const LearnEntry& a = learn_table[0];
    EXPECT_EQ(a.key, 0x0123456789ABCDEFull);
    EXPECT_EQ(a.depth, 25600);
    EXPECT_EQ(a.score, -30001);
    EXPECT_EQ(a.age, 0u);
    EXPECT_EQ(a.reserved, 0xCAFEF00Du);
    EXPECT_EQ(learn_table[1].key, 0xFEDCBA9876543210ull);
    EXPECT_EQ(learn_table[1].depth, 2560);
    EXPECT_EQ(learn_table[1].age, 4u);
    EXPECT_EQ(learn_table[2].key, 0u);
    // The ages read are 0 and 4, so the generation is 4 + 1.
    EXPECT_EQ(learn_generation, 5u);
    save_learning();
    // The save writes the loaded records back unchanged, followed by zero bytes up to the table
    // size.
    EXPECT_EQ(read_file(file()), head + std::string(LEARN_FILE_BYTES - head.size(), '\0'));
}

TEST_F(LearningTest, LoadingRebasesTheAges) {
    struct Case {
        const char* what;
        std::vector<u32> ages;  // records in the file
        bool full;              // the rest of the table filled with copies of the last age
        std::vector<u32> expected;
        u32 empty_age;  // expected age of the entries the file did not fill
        u32 generation;
    };
    std::vector<u32> three_to_nine, zero_to_six;
    // three_to_nine repeats 3, 4, ..., 9 over every entry. zero_to_six is the same sequence
    // shifted down by 3.
    for (int i = 0; i < LEARN_ENTRIES; i++) {
        three_to_nine.push_back(3 + i % 7);
        zero_to_six.push_back(i % 7);
    }
    // Expected results: one record of age 5 stays 5 and gives generation 6. A full table of ages 3
    // to 9 moves down by 3, giving generation 7. In the last case every age, including those of
    // the unfilled entries, ends up one lower modulo 2^32, and the generation is 0xFFFFFFFF.
    const Case cases[] = {
        {"empty file", {}, false, {}, 0, 1},
        {"one record of age 5", {5}, false, {5}, 0, 6},
        {"full table, ages 3 to 9", three_to_nine, true, zero_to_six, 0, 7},
        {"ages 0 and 0xFFFFFFFF", {0, 0xFFFFFFFF, 7}, false, {0xFFFFFFFF, 0xFFFFFFFE, 6}, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        clear_learning();
        std::string bytes;
        // Keys start at 1 so no record looks empty. Depth 256 with score 0 is a record the load
        // keeps.
        for (std::size_t i = 0; i < c.ages.size(); i++) bytes += record(i + 1, 256, 0, c.ages[i]);
        write_file(file(), bytes);
        load_learning();
        EXPECT_EQ(learn_generation, c.generation) << c.what;
        for (std::size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(learn_table[i].age, c.expected[i]) << c.what << " " << i;
        // Only when the file left entries unfilled is the age of the last entry checked.
        if (c.expected.size() < LEARN_ENTRIES) {
            EXPECT_EQ(learn_table[LEARN_ENTRIES - 1].age, c.empty_age) << c.what;
        }
    }
}

TEST_F(LearningTest, RecordsNoSearchStoresAreLeftOut) {
    struct Case {
        i32 depth, score;
        bool kept;
    };
    const i32 MIN = std::numeric_limits<i32>::min(), MAX = std::numeric_limits<i32>::max();
    // In these cases the load keeps depths from 256 to 25600, scores up to plus or minus 31999,
    // and the all-zero entry. It drops depth 25856, 300 and any negative depth, a zero depth with
    // a non-zero score, and scores of plus or minus 32000 or beyond.
    const Case cases[] = {
        {256, 0, true},       {25600, 31999, true}, {2560, -31999, true}, {0, 0, true},  // an empty entry
        {25856, 0, false},    {0, 5, false},        {-256, 0, false},     {300, 0, false}, {MAX, MIN, false},
        {MAX, MIN + 1, false}, {MIN, 0, false},     {512, 32000, false},  {512, -32000, false},
        {512, MAX, false},    {512, MIN, false},
    };
    std::string bytes;
    for (std::size_t i = 0; i < std::size(cases); i++)
        bytes += record(1000 + i, cases[i].depth, cases[i].score, 40 + static_cast<u32>(i), 9);
    // This kept record lands at index std::size(cases), after all the dropped ones.
    bytes += record(2000, 768, 5, 3);
    write_file(file(), bytes);
    load_learning();
    for (std::size_t i = 0; i < std::size(cases); i++) {
        const LearnEntry& e = learn_table[i];
        const LearnEntry expected = cases[i].kept ? LearnEntry{1000 + i, cases[i].depth, cases[i].score, 40 + static_cast<u32>(i), 9}
                                                  : LearnEntry{};
        // A kept record matches in every field. A dropped one leaves its slot all zero instead of
        // closing the gap, so later records keep their index in the file.
        EXPECT_EQ(std::memcmp(&e, &expected, sizeof e), 0) << cases[i].depth << " " << cases[i].score;
    }
    // The ages of the records left out count for nothing.
    EXPECT_EQ(learn_generation, 40u + 3 + 1);
    i32 score = 0;
    // Key 1008 is the record with depth MAX and score MIN, which was dropped, so no probe finds
    // it.
    EXPECT_FALSE(probe_learning(1008, 0, &score));
    EXPECT_TRUE(probe_learning(2000, 768, &score));
    EXPECT_EQ(score, 5);
    // The deepest search "Max depth" allows is the deepest record kept.
    EXPECT_EQ(option_table[OPTION_MAX_DEPTH].max * LEARN_DEPTH_UNIT, LEARN_MAX_DEPTH);
}

TEST_F(LearningTest, AFileLongerThanTheTableKeepsItsTailOnSave) {
    const std::string tail = "extra bytes past the table";
    // The file is one record, zeros up to the table size, and then bytes past the table.
    write_file(file(), record(77, 256, 10, 0) + std::string(LEARN_FILE_BYTES - LEARN_RECORD_BYTES, '\0') + tail);
    load_learning();
    EXPECT_EQ(learn_table[0].key, 77u);
    // The record 77 has age 0, so the generation is 1. The new key goes to the first empty slot,
    // index 1, with age 1.
    store_learning(88, 512, -5);
    save_learning();
    std::string saved = read_file(file());
    ASSERT_EQ(saved.size(), LEARN_FILE_BYTES + tail.size());
    EXPECT_EQ(saved.substr(0, 2 * LEARN_RECORD_BYTES), record(77, 256, 10, 0) + record(88, 512, -5, 1));
    // The bytes past the table come back unchanged after the save.
    EXPECT_EQ(saved.substr(LEARN_FILE_BYTES), tail);
}

// learn.lrn may be a link to a file kept elsewhere: the save replaces that
// file and the links stay links.
TEST_F(LearningTest, SavingThroughSymbolicLinksReplacesTheirTarget) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link (in the folder), what it names
        std::string target;                                      // the file it all ends in, in the folder
    };
    // An absolute link text points into the same scratch folder.
    const std::string absolute = (dir.path / "kept" / "abs.lrn").string();
    const Case cases[] = {
        {"relative link into a subfolder", {{"learn.lrn", "kept/real.lrn"}}, "kept/real.lrn"},
        {"absolute link", {{"learn.lrn", absolute}}, "kept/abs.lrn"},
        {"chain of links, the second relative to the folder of the first",
         {{"learn.lrn", "kept/link.lrn"}, {"kept/link.lrn", "../kept/deep/real.lrn"}},
         "kept/deep/real.lrn"},
    };
    for (const Case& c : cases) {
        // Each case starts with no kept folder and no learn.lrn, so the links and files of the
        // previous case are gone.
        fs::remove_all(dir.path / "kept");
        fs::remove(file());
        fs::create_directories(dir.path / "kept" / "deep");
        clear_learning();
        write_file(dir.path / c.target, record(21, 512, 7, 0));
        // The link holds the text exactly as given. A relative text is resolved from the link's
        // own folder, so "../kept/deep/real.lrn" from kept/ names kept/deep/real.lrn.
        for (const auto& [link, names] : c.links) fs::create_symlink(names, dir.path / link);
        load_learning();
        ASSERT_EQ(learn_table[0].key, 21u) << c.what;
        store_learning(22, 768, -8);
        EXPECT_EQ(capture_stdout(save_learning), "") << c.what;
        for (const auto& [link, names] : c.links) {
            ASSERT_TRUE(fs::is_symlink(dir.path / link)) << c.what << " " << link;
            // Each link must still be a link and still hold its original text.
            EXPECT_EQ(fs::read_symlink(dir.path / link), names) << c.what;
        }
        const std::string saved = read_file(dir.path / c.target);
        // The target now holds the whole table.
        ASSERT_EQ(saved.size(), LEARN_FILE_BYTES) << c.what;
        EXPECT_EQ(saved.substr(0, 2 * LEARN_RECORD_BYTES), record(21, 512, 7, 0) + record(22, 768, -8, 1)) << c.what;
        // No temporary file left anywhere.
        int files = 0;
        // is_regular_file follows links, so links are excluded explicitly. Only the target may
        // remain.
        for (const auto& e : fs::recursive_directory_iterator(dir.path)) files += e.is_regular_file() && !e.is_symlink();
        EXPECT_EQ(files, 1) << c.what;
    }
}

TEST_F(LearningTest, ReadOnlyFileIsStillLoaded) {
    write_file(file(), record(5, 256, 40, 2));
    // File and folder are both read-only to anyone but the owner. The child below loses root
    // first, so the load cannot create or rewrite anything there.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    // Runs in a child process. Exit code 2 means the child could not give up root, and 1 means the
    // load failed. The record's age of 2 gives generation 3.
    EXPECT_EXIT(
        {
            if (!become_nobody()) _exit(2);
            load_learning();
            _exit(learn_table[0].key == 5 && learn_table[0].score == 40 && learn_generation == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LearningTest, LearningFileThatIsNoRegularFileIsLeftAlone) {
    // learn.lrn is made a named pipe with no writer.
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    load_learning();  // must not wait for a writer
    // The generation stays 0, unlike the 1 a missing file gives, so nothing was loaded.
    EXPECT_EQ(learn_generation, 0u);
    store_learning(1, 256, 0);
    // The save reports the error as an info string and leaves the pipe in place.
    EXPECT_EQ(capture_stdout(save_learning), "info string Cannot save learn.lrn: Invalid argument\n");
    EXPECT_TRUE(std::filesystem::is_fifo(file()));
    EXPECT_TRUE(only_learn_file_in(dir.path));
}

TEST_F(LearningTest, LearningOffLeavesTheFileAsItWas) {
    const std::string old = record(9, 256, 1, 0);
    write_file(file(), old);
    load_learning();
    store_learning(10, 512, 2);
    // capture_stdout swallows whatever setoption prints.
    capture_stdout([] { parse_setoption("setoption name Learning value false"); });
    EXPECT_EQ(capture_stdout(save_learning), "");
    // With learning off the save is a no-op, even though an entry was stored.
    EXPECT_EQ(read_file(file()), old);
    EXPECT_TRUE(only_learn_file_in(dir.path));
}

// The old file, a whole table and a tail, must survive a failed save byte for byte.
class FailedSaveTest : public LearningTest {
protected:
    // One record, zeros up to the table size, then "tail".
    std::string old;
    void SetUp() override {
        LearningTest::SetUp();
        old = record(3, 768, 12, 0);
        old += std::string(LEARN_FILE_BYTES - old.size(), '\0') + "tail";
        write_file(file(), old);
        load_learning();
        // A changed entry, so the save has new data to write.
        store_learning(4, 1024, 13);
    }
};

TEST_F(FailedSaveTest, ReadOnlyFolderKeepsTheOldFile) {
    // The file itself stays writable. Only the folder denies writes to the child.
    std::filesystem::permissions(file(), std::filesystem::perms::all);
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                               std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // The child drops root so the folder permissions apply. Exit 0 only if the save reports
    // Permission denied.
    EXPECT_EXIT(
        {
            if (!become_nobody()) _exit(2);
            std::string out = capture_stdout(save_learning);
            _exit(out == "info string Cannot save learn.lrn: Permission denied\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Gives the owner write access to the folder again.
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    EXPECT_EQ(read_file(file()), old);
    EXPECT_TRUE(only_learn_file_in(dir.path));
}

TEST_F(FailedSaveTest, TemporaryFileThatCannotBeWrittenKeepsTheOldFile) {
    // A file-size limit makes the writes of the temporary file fail part way,
    // as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the limit fails with "File too large" instead of killing
    // the test process.
    auto previous_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The failure needs a limit of 100000 bytes that lies below LEARN_FILE_BYTES.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string out = capture_stdout(save_learning);
    // The limit and the handler are restored right after the save, before the file is read back.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(out, "info string Cannot save learn.lrn: File too large\n");
    EXPECT_EQ(read_file(file()), old);
    EXPECT_TRUE(only_learn_file_in(dir.path));
}

// An entry is replaced only by a store at least as deep. A replacement also takes the current
// generation as its age.
TEST_F(LearningTest, StoreUpdatesAnEntryOnlyFromAtLeastItsDepth) {
    learn_generation = 4;
    store_learning(42, 2560, 50);
    ASSERT_EQ(learn_table[0].key, 42u);
    learn_generation = 5;
    store_learning(42, 2304, -10);  // shallower: ignored
    EXPECT_EQ(learn_table[0].depth, 2560);
    EXPECT_EQ(learn_table[0].score, 50);
    EXPECT_EQ(learn_table[0].age, 4u);
    store_learning(42, 2560, -10);  // as deep: replaces
    EXPECT_EQ(learn_table[0].score, -10);
    EXPECT_EQ(learn_table[0].age, 5u);
    // A repeated key updates its own slot and never takes a second one.
    EXPECT_EQ(learn_table[1].key, 0u);  // never a second entry for the key
}

// With an empty table the first store takes slot 0 and the next one slot 1, each with the current
// generation as its age.
TEST_F(LearningTest, EmptyEntriesAreTakenInTableOrder) {
    learn_generation = 1;
    store_learning(100, 256, 1);
    store_learning(200, 256, 2);
    EXPECT_EQ(learn_table[0].key, 100u);
    EXPECT_EQ(learn_table[1].key, 200u);
    EXPECT_EQ(learn_table[1].age, 1u);
}

// Every entry is full with age 6 except entries 10 and 20, which have age 2. The victim is chosen
// by oldest age first, then smaller depth, then lower index. In the third case depth -256 loses to
// 768 as if it were deeper.
TEST_F(LearningTest, VictimIsTheOldestThenShallowestThenFirst) {
    struct Case {
        const char* what;
        i32 depth_a, depth_b;  // entries 10 and 20, the oldest ones
        int victim;
    };
    const Case cases[] = {
        {"smaller depth", 768, 512, 20},
        {"equal depths", 512, 512, 10},
        {"negative depth counts as very deep", -256, 768, 20},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < LEARN_ENTRIES; i++) learn_table[i] = {static_cast<u64>(i + 1), 10, 0, 6, 0};
        learn_table[10].age = learn_table[20].age = 2;
        learn_table[10].depth = c.depth_a;
        learn_table[20].depth = c.depth_b;
        learn_generation = 7;
        // The new entry overwrites the victim with age 7, the current generation.
        store_learning(999999, 1280, 33);
        const LearnEntry& v = learn_table[c.victim];
        EXPECT_EQ(v.key, 999999u) << c.what;
        EXPECT_EQ(v.depth, 1280) << c.what;
        EXPECT_EQ(v.score, 33) << c.what;
        EXPECT_EQ(v.age, 7u) << c.what;
    }
}

// A probe scans in table order and answers from the first entry with the key whose depth is at
// least the one asked.
TEST_F(LearningTest, ProbeFindsTheFirstEntryDeepEnough) {
    learn_table[3] = {55, 512, 11, 1, 0};
    learn_table[7] = {55, 1536, 22, 1, 0};  // a duplicate, as a file may hold
    i32 score = 0;
    EXPECT_TRUE(probe_learning(55, 512, &score));
    EXPECT_EQ(score, 11);
    // Entry 3 (512) is too shallow for 1024, so entry 7 (1536) answers with 22.
    EXPECT_TRUE(probe_learning(55, 1024, &score));
    EXPECT_EQ(score, 22);
    // No entry reaches 1792, so the probe misses.
    EXPECT_FALSE(probe_learning(55, 1792, &score));
    EXPECT_FALSE(probe_learning(56, 0, &score));
}

}  // namespace
