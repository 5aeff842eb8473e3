#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/bench/command_output.h"
#include "tests/frontend/front_support.h"

namespace {

// What "tarn_bench eval" prints when run in dir, standard error included.
std::string bench_eval_in(const std::filesystem::path& dir) {
    int status;
    const std::string out = command_output("cd '" + dir.string() + "' && '" TARN_BENCH_BINARY "' eval 2>&1", status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// The files of the folder where the benchmark runs are the engine's, not the
// benchmark's: an ini file that changes a piece value, a personality the
// engine refuses to list and a book all leave its figures and its output as
// they are in an empty folder.
TEST(TarnBenchTest, NothingInItsFolderChangesWhatItMeasures) {
    ScratchDir empty, full;
    write_file(full.path / "default.ini",
               "setoption name Knight value 400\nsetoption name Aggression value 400\nsetoption name Hash value 16\n");
    std::filesystem::create_directory(full.path / "personalities");
    write_file(full.path / "personalities" / "mydefault.ini", "setoption name Knight value 200\n");
    write_file(full.path / "Book.obk", std::string(120, '\x01'));

    const std::regex line("Eval speed:\t1200000 evaluations of 12 positions in [0-9]+ ms, [0-9]+ per second "
                          "\\(checksum (-?[0-9]+)\\)\n");
    std::smatch in_empty, in_full;
    const std::string empty_out = bench_eval_in(empty.path), full_out = bench_eval_in(full.path);
    ASSERT_TRUE(std::regex_match(empty_out, in_empty, line)) << empty_out;
    ASSERT_TRUE(std::regex_match(full_out, in_full, line)) << full_out;
    EXPECT_EQ(in_full[1], in_empty[1]);
}

}  // namespace
