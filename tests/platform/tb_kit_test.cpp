/*
 * These tests cover the tablebase format helpers and the kit that uses them. The helpers look up a
 * material in the catalogue, giving its id or the negated id for the colour exchange, encode and
 * decode position indices, and turn value bytes into raw values. The kit registers table files
 * from folder lists, refuses damaged files with one info string line, keeps blocks in a
 * caller-supplied cache and reads values, with TB_NO_RESULT when it has no answer. The fixture
 * takes the tables generated by tb_support and clears the registration and the cache after each
 * test. Spoiled files are always copies in fresh scratch folders.
 */
#include "platform/tb_kit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/tb_format.h"
#include "tests/platform/tb_support.h"

namespace {

// The first five counts belong to one colour and the last five to the other, as the exchange at
// the swap loop below shows.
struct MaterialCase {
    i32 counts[10];
    const char* name;
    int sign;  // +1 as stored, -1 colours exchanged, 0 no table
};

// Each case checks the sign: the same piece set gives +id on one side and -id on the other, and
// the empty set, an unlisted material and four pawns give 0.
TEST(TbFormat, CatalogueFindsEachMaterialAndItsColourExchange) {
    init_tb_materials();
    const MaterialCase cases[] = {
        {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "KQK", 1},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "KQK", -1},
        {{0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, "KQKP", 1},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "KQKP", -1},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "KPKP", 1},
        {{0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, "KNNK", -1},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0},
        {{1, 1, 0, 0, 0, 0, 0, 0, 0, 1}, nullptr, 0},
        {{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0},
    };
    for (const MaterialCase& c : cases) {
        const int found = tb_find_material(c.counts);
        // For example, the second case wants -1 times the id of KQK.
        const int want = c.name ? c.sign * table_id(c.name) : 0;
        EXPECT_EQ(found, want) << (c.name ? c.name : "none");
    }
    // Ids run from 1 to TB_TABLE_COUNT inclusive, and each material's own counts must find its own
    // id.
    for (int id = 1; id <= TB_TABLE_COUNT; id++) {
        const TbMaterial& m = tb_materials[id];
        EXPECT_EQ(tb_find_material(m.counts), id) << m.name;
        i32 swapped[10];
        for (int i = 0; i < 5; i++) swapped[i] = m.counts[i + 5], swapped[i + 5] = m.counts[i];
        // When both halves are equal, as in KPKP, the exchange finds the same table, so the id
        // comes back positive.
        const bool symmetric = std::equal(m.counts, m.counts + 5, m.counts + 5);
        EXPECT_EQ(tb_find_material(swapped), symmetric ? id : -id) << m.name;
    }
}

// Every sampled index decodes to squares that encode back to it, and the
// board's mirror images of that position share its entry.
TEST(TbFormat, IndexRoundTripsAndMirrorsShareAnEntry) {
    init_tb_materials();
    for (int id = 1; id <= TB_TABLE_COUNT; id++) {
        const TbMaterial& m = tb_materials[id];
        // The step of size/997 + 1 samples about a thousand indices of a large table and every
        // index of a table smaller than 997.
        for (u64 index = 0; index < m.size; index += m.size / 997 + 1) {
            i32 squares[TB_MAX_PIECES];
            bool ep;
            tb_slots_of_index(m, index, squares, ep);
            ASSERT_EQ(tb_index_of_slots(m, squares, ep), index) << m.name;
            // XOR with 7, 56 or 63 flips the low three bits of a square, the high three bits, or
            // both.
            const int flips[3] = {7, 56, 63};
            // Tables with pawns are checked only under the flip by 7, and pawnless tables under
            // all three flips.
            for (int k = 0; k < (m.pawns ? 1 : 3); k++) {
                i32 mirrored[TB_MAX_PIECES];
                for (int i = 0; i < m.slot_count; i++) mirrored[i] = squares[i] ^ flips[k];
                EXPECT_EQ(tb_index_of_slots(m, mirrored, ep), index) << m.name << " flip " << flips[k];
            }
        }
    }
}

// These cases fix the mapping, for example 0 gives 0, 255 gives 32767, 2 gives 32766 and 1 gives
// -32766.
TEST(TbFormat, ValueBytesGiveTheKitsRawValues) {
    const struct {
        u8 byte;
        i32 value;
    } cases[] = {{0, 0}, {255, 32767}, {2, 32766}, {1, -32766}, {20, 32757}, {21, -32756}, {253, -32640}};
    for (const auto& c : cases) EXPECT_EQ(tb_value_of_byte(c.byte), c.value) << int(c.byte);
}

// Writes strlen(bytes) bytes at offset, so the patch cannot hold a zero byte; in|out mode also
// means the file must already exist.
void overwrite(const std::string& path, long offset, const char* bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes, static_cast<std::streamsize>(std::strlen(bytes)));
}

class TbKit : public ::testing::Test {
protected:
    void SetUp() override { source = generated_tables(); }
    void TearDown() override {
        // Clearing the folders and the cache here stops a test's registration or cache from
        // reaching the next test.
        tbk_init(nullptr);
        tbk_set_cache(nullptr, 0);
    }
    std::string source;

    // A folder holding copies of both KQK files.
    std::string folder_with_kqk() {
        const std::string folder = scratch_folder();
        for (int side = 0; side < 2; side++)
            std::filesystem::copy_file(table_path(source, "KQK", side), table_path(folder, "KQK", side));
        return folder;
    }
    // Reads every index of one table side through the kit, cache included.
    static std::vector<i32> all_values(int id, int side) {
        std::vector<i32> out;
        for (u64 i = 0; i < tb_materials[id].size; i++) out.push_back(tbk_read_value(id, side, i));
        return out;
    }
};

TEST_F(TbKit, RegistersTheTablesOfEachListedFolderSilently) {
    const std::string a = folder_with_kqk();
    const std::string b = scratch_folder();
    std::filesystem::copy_file(table_path(source, "KRK", BLACK), table_path(b, "KRK", BLACK));
    int most = -1;
    // The missing folder is skipped, and both "," and ";" separate folders.
    const std::string said = capture_stdout([&] { most = tbk_init(("/no/such/folder," + a + ";" + b).c_str()); });
    EXPECT_EQ(said, "");
    // Both registered materials have three pieces, hence 3.
    EXPECT_EQ(most, 3);
    const int kqk = table_id("KQK"), krk = table_id("KRK");
    EXPECT_TRUE(tbk_table_available(kqk, WHITE));
    EXPECT_TRUE(tbk_table_available(kqk, BLACK));
    EXPECT_FALSE(tbk_table_available(krk, WHITE));
    EXPECT_TRUE(tbk_table_available(krk, BLACK));

    // A new list forgets the old one; no list registers nothing.
    EXPECT_EQ(tbk_init(b.c_str()), 3);
    EXPECT_FALSE(tbk_table_available(kqk, WHITE));
    EXPECT_EQ(tbk_init(nullptr), 0);
    EXPECT_FALSE(tbk_table_available(krk, BLACK));
}

// Each case spoils only the white KQK file of a fresh copy, so the black file must stay usable and
// the refusal must print exactly one line.
TEST_F(TbKit, RefusesADamagedOrForeignFileWithOneLine) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> spoil;
        const char* reason;
    } cases[] = {
        {"a data byte changed", [](const std::string& p) { overwrite(p, 5000, "\x55"); }, "checksum mismatch"},
        {"cut short", [](const std::string& p) { std::filesystem::resize_file(p, 3000); }, "truncated"},
        {"a byte too many", [](const std::string& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) + 1); },
         "wrong length"},
        {"another format", [](const std::string& p) { overwrite(p, 0, "GIF89a.."); }, "not a table file of this engine"},
        {"another table's header",
         [&](const std::string& p) {
             std::filesystem::copy_file(table_path(source, "KRK", WHITE), p,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         "damaged header or another table"},
        {"header damaged", [](const std::string& p) { overwrite(p, 30, "\x7f"); }, "damaged header or another table"},
    };
    const int kqk = table_id("KQK");
    for (const auto& c : cases) {
        const std::string folder = folder_with_kqk();
        const std::string spoiled = table_path(folder, "KQK", WHITE);
        c.spoil(spoiled);
        const std::string said = use_tables(folder);
        EXPECT_EQ(said, "info string Tablebase file " + spoiled + " refused: " + c.reason + "\n") << c.what;
        EXPECT_FALSE(tbk_table_available(kqk, WHITE)) << c.what;
        EXPECT_TRUE(tbk_table_available(kqk, BLACK)) << c.what;
        // A refused side answers TB_NO_RESULT, here at index 100.
        EXPECT_EQ(tbk_read_value(kqk, WHITE, 100), TB_NO_RESULT) << c.what;
    }
}

TEST_F(TbKit, ASmallCacheAnswersAsALargeOneAndNoCacheNothing) {
    const int krk = table_id("KRK");
    use_tables(source, 64);
    const std::vector<i32> reference = all_values(krk, WHITE);
    // More than 1000 positive values other than 32767 make the comparison under eviction
    // meaningful.
    EXPECT_GT(std::count_if(reference.begin(), reference.end(), [](i32 v) { return v > 0 && v != 32767; }), 1000);

    // Two blocks for a table of eight: most reads evict, in random order.
    use_tables(source, 2);
    // A fixed seed repeats the same read order on every run.
    std::mt19937 rng(7);
    for (int k = 0; k < 20000; k++) {
        const u64 i = rng() % reference.size();
        ASSERT_EQ(tbk_read_value(krk, WHITE, i), reference[i]) << i;
    }
    // Files closed for a cache change open again when read.
    tbk_close_all_files();
    EXPECT_EQ(all_values(krk, WHITE), reference);

    // With no cache, every read gives TB_NO_RESULT, also an index one past the table's end.
    tbk_set_cache(nullptr, 0);
    EXPECT_EQ(tbk_read_value(krk, WHITE, 5), TB_NO_RESULT);
    EXPECT_EQ(tbk_read_value(krk, WHITE, reference.size()), TB_NO_RESULT);
}

TEST_F(TbKit, AFileThatGoesBadAfterRegistrationIsDroppedOnce) {
    const std::string folder = folder_with_kqk();
    EXPECT_EQ(use_tables(folder), "");
    const int kqk = table_id("KQK");
    const i32 squares[3] = {0, 63, 27};  // Kh1, ka8, Qe4
    const u64 i = tb_index_of_slots(tb_materials[kqk], squares, false);
    // Closing the files first makes the next read reopen the file and so find the cut to 100
    // bytes.
    tbk_close_all_files();
    const std::string path = table_path(folder, "KQK", WHITE);
    std::filesystem::resize_file(path, 100);
    std::string said = capture_stdout([&] { EXPECT_EQ(tbk_read_value(kqk, WHITE, i), TB_NO_RESULT); });
    EXPECT_EQ(said, "info string Tablebase file " + path + " refused: truncated\n");
    // The file was dropped at the first failure, so a second read prints nothing.
    said = capture_stdout([&] { EXPECT_EQ(tbk_read_value(kqk, WHITE, i), TB_NO_RESULT); });
    EXPECT_EQ(said, "");
    EXPECT_FALSE(tbk_table_available(kqk, WHITE));
    // The black file of the same material still answers.
    EXPECT_NE(tbk_read_value(kqk, BLACK, i), TB_NO_RESULT);
}

// A table file replaced after registration with the same header and other
// data is only caught by its checksum: after the files are closed for a cache
// change, such a file must be verified again when it is reopened.
TEST_F(TbKit, AFileReplacedWhileClosedIsVerifiedAgain) {
    const int kqk = table_id("KQK");
    const i32 squares[3] = {0, 63, 27};  // Kh1, ka8, Qe4
    const u64 i = tb_index_of_slots(tb_materials[kqk], squares, false);
    // The verified file's header over value bytes that all say "mated now".
    // What a change of the cache size does: files closed, a new empty cache.
    static std::vector<u8> memory(size_t(8) * TB_CACHE_BLOCK_BYTES);
    // Clearing the cache before installing the new one gives an empty cache of 8 blocks.
    const auto change_cache = [] {
        tbk_close_all_files();
        tbk_set_cache(nullptr, 0);
        tbk_set_cache(memory.data(), 8);
    };
    // Copies the source, keeping only its first TB_HEADER_SIZE bytes, and writes every later byte
    // as 0x01.
    const auto same_header_other_data = [](const std::string& from, const std::string& to) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::fill(bytes.begin() + TB_HEADER_SIZE, bytes.end(), '\x01');
        std::FILE* f = std::fopen(to.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    namespace fs = std::filesystem;
    // damaged says whether the reopened file must be refused with a checksum mismatch or read as
    // before.
    const struct {
        const char* what;
        bool damaged;
        std::function<void(const std::string&)> replace;
    } cases[] = {
        {"rewritten in place, a later time", true,
         [&](const std::string& p) {
             const auto when = fs::last_write_time(p);
             same_header_other_data(p, p);
             // The rewritten file gets a modification time two seconds later than before.
             fs::last_write_time(p, when + std::chrono::seconds(2));
         }},
        {"renamed over it, the time set back", true,
         [&](const std::string& p) {
             const auto when = fs::last_write_time(p);
             same_header_other_data(p, p + ".new");
             // The new file carries the old file's time before it replaces it.
             fs::last_write_time(p + ".new", when);
             fs::rename(p + ".new", p);
         }},
        {"a sound copy renamed over it", false,
         [&](const std::string& p) {
             // Same bytes in a new file: it must be accepted silently and give the sound value.
             fs::copy_file(p, p + ".new");
             fs::rename(p + ".new", p);
         }},
    };
    for (const auto& c : cases) {
        const std::string folder = folder_with_kqk();
        const std::string path = table_path(folder, "KQK", WHITE);
        EXPECT_EQ(use_tables(folder), "") << c.what;
        const i32 sound = tbk_read_value(kqk, WHITE, i);
        // The sound value must be positive, so a refusal cannot be mistaken for it.
        ASSERT_GT(sound, 0) << c.what;
        change_cache();
        c.replace(path);
        i32 value = 0;
        std::string said = capture_stdout([&] { value = tbk_read_value(kqk, WHITE, i); });
        EXPECT_EQ(value, c.damaged ? TB_NO_RESULT : sound) << c.what;
        EXPECT_EQ(said, c.damaged ? "info string Tablebase file " + path + " refused: checksum mismatch\n" : "")
            << c.what;
        EXPECT_EQ(tbk_table_available(kqk, WHITE), !c.damaged) << c.what;
        // A refused file stays dropped, an accepted one reopens silently.
        change_cache();
        said = capture_stdout([&] { tbk_read_value(kqk, WHITE, i); });
        EXPECT_EQ(said, "") << c.what;
    }
}

}  // namespace
