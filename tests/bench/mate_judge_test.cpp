#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>

#include "tests/bench/command_output.h"
#include "tests/frontend/front_support.h"

namespace {

// What "tarn_bench judge GAMES SEED ENGINE" printed, its exit status and the
// figures of its summary line (found false without one).
struct Judged {
    std::string out;
    int status;
    bool found;
    int games, searches, mate_lines, short_claims, long_claims, faults;
};

Judged judge(const std::string& games, const std::string& seed, const std::string& engine) {
    Judged j{};
    j.out = command_output("'" TARN_BENCH_BINARY "' judge " + games + " " + seed + " '" + engine + "'", j.status);
    static const std::regex line("judge: ([0-9]+) games, ([0-9]+) searches, ([0-9]+) mate lines, ([0-9]+) short, "
                                 "([0-9]+) long, ([0-9]+) faults\n$");
    std::smatch m;
    if (!std::regex_search(j.out, m, line)) return j;
    int* figures[] = {&j.games, &j.searches, &j.mate_lines, &j.short_claims, &j.long_claims, &j.faults};
    for (int i = 0; i < 6; i++) *figures[i] = std::stoi(m[i + 1].str());
    j.found = true;
    return j;
}

// A stand-in engine: the real one with its output edited by a sed script.
std::string edited_engine(const ScratchDir& dir, const std::string& name, const std::string& sed_script) {
    const std::string path = (dir.path / name).string();
    write_file(path, "#!/bin/sh\n'" TARN_BINARY "' | sed -u -e '" + sed_script + "'\n");
    chmod(path.c_str(), 0755);
    return path;
}

// Games against the engine built here: no mate claim shorter than the
// tables' mate, no fault, and enough claims for that to mean something.
TEST(MateJudgeTest, TheEngineClaimsNoMateShorterThanTheTables) {
    // Seed 40 because builds that left a stopped principal-variation node's
    // score as exact claimed a mate one ply short of the truth in its ninth
    // game (of the first hundred seeds only 19 and 40 show one so early).
#if defined(__SANITIZE_ADDRESS__)
    const char* games = "4";
    const int least_lines = 700;
#else
    const char* games = "12";
    const int least_lines = 1500;
#endif
    const Judged j = judge(games, "40", TARN_BINARY);
    ASSERT_TRUE(j.found) << j.out;
    EXPECT_EQ(j.games, std::stoi(games)) << j.out;
    EXPECT_EQ(j.short_claims, 0) << j.out;
    EXPECT_EQ(j.faults, 0) << j.out;
    EXPECT_GT(j.mate_lines, least_lines) << j.out;
    // Nearly every claim gives the tables' own distance (a reading of them a
    // move off would make most of them long).
    EXPECT_LT(20 * j.long_claims, j.mate_lines) << j.out;
    EXPECT_EQ(j.status, 0) << j.out;
}

// The judge's verdicts on an engine whose lines are edited: a claimed mate
// shorter than the tables' is short whichever side it is for, and so is a
// false one; a longer one is long and passes.
TEST(MateJudgeTest, ItTellsShortClaimsFromLongOnes) {
    ScratchDir dir;
    // Every score made a mate in one for the side to move: short where the
    // mate was longer, and false where that side was being mated or had a draw.
    const char* all_mate_one = "s/score \\(cp\\|mate\\) -*[0-9]*/score mate 1/";
    Judged j = judge("1", "1", edited_engine(dir, "all_mate_one", all_mate_one));
    ASSERT_TRUE(j.found) << j.out;
    EXPECT_GT(j.short_claims, 0) << j.out;
    EXPECT_EQ(j.long_claims, 0) << j.out;
    EXPECT_EQ(j.faults, 0) << j.out;
    EXPECT_EQ(j.status, 1) << j.out;
    const std::string claim = "short: position fen [^|]+ \\| info [^|]* score mate 1 [^|]* "
                              "pv ([a-h][1-8]){2}[qrbn]?[^|]* \\| after ([a-h][1-8]){2}[qrbn]? the table says: ";
    EXPECT_TRUE(std::regex_search(j.out, std::regex(claim + "(white|black) is mated in [1-9][0-9]*\n"))) << j.out;
    EXPECT_TRUE(std::regex_search(j.out, std::regex(claim + "(white|black) mates in [1-9][0-9]*\n"))) << j.out;
    EXPECT_TRUE(std::regex_search(j.out, std::regex(claim + "a draw\n"))) << j.out;

    // Every mate made hundreds of moves longer: long, none short.
    j = judge("1", "1", edited_engine(dir, "mates_later", "s/score mate \\(-*\\)/score mate \\190/"));
    ASSERT_TRUE(j.found) << j.out;
    EXPECT_GT(j.long_claims, 0) << j.out;
    EXPECT_EQ(j.long_claims, j.mate_lines) << j.out;
    EXPECT_EQ(j.status, 0) << j.out;
}

// A bestmove that is no legal move ends its game with a fault; an engine whose
// output ends after the first search is one fault, and the judge stops there.
TEST(MateJudgeTest, ItCountsTheEnginesFaults) {
    ScratchDir dir;
    const struct {
        const char* name;
        const char* sed_script;
        int games, searches, faults;
    } cases[] = {
        {"no_move", "s/^bestmove .*/bestmove a1a1/", 2, 2, 2},
        {"ends", "/^bestmove/q", 1, 2, 1},
    };
    for (const auto& c : cases) {
        const Judged j = judge("2", "1", edited_engine(dir, c.name, c.sed_script));
        ASSERT_TRUE(j.found) << c.name << "\n" << j.out;
        EXPECT_EQ(j.games, c.games) << c.name << "\n" << j.out;
        EXPECT_EQ(j.searches, c.searches) << c.name << "\n" << j.out;
        EXPECT_EQ(j.faults, c.faults) << c.name << "\n" << j.out;
        EXPECT_EQ(j.status, 1) << c.name << "\n" << j.out;
    }
}

}  // namespace
