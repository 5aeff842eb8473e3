/*
 * Checks that every evaluation entry point scores each position from the data file the same as its
 * colour-mirrored copy, measured from the side to move. It also checks that the file reaches every
 * evaluation mode, so the mode-specific paths are part of that comparison. load_positions supplies
 * the FEN strings, and evaluate_all runs the entry points in a fixed order that both copies share.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "tests/eval/eval_support.h"

namespace {

// Reads one FEN per line and skips blank lines. A missing file gives an empty vector, which the
// size assertions in both tests then reject.
std::vector<std::string> load_positions() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(TARN_TEST_DATA) + "/eval_positions.fen");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line);
    return fens;
}

Position checked_position(const std::string& fen) { return position_of(fen.c_str()); }

// Holds the four scores plus the state fields that eval_approx leaves in p.e, so a mirror mismatch
// points at the term that differs.
struct Result {
    i32 approx, full, lazy_narrow, lazy_wide;
    i32 mode, null_ok, material, passer_score;
};

// The personality weights are assigned by the root side, so each position is
// evaluated with its own side to move at the root.
Result evaluate_all(Position p) {
    // The weights must be set before any call below, because the default mobility weights differ
    // by colour (64 for White, 76 for Black).
    set_eval_weights_for_side(p.side);
    Result r{};
    r.approx = eval_approx(p);
    r.mode = p.e.mode;
    r.null_ok = p.e.null_ok;
    // The stored material and passer scores are from White's side, so they are negated for Black;
    // then the original and the mirror, whose sides to move differ, compare directly.
    r.material = p.side == WHITE ? p.e.material_score : -p.e.material_score;
    r.passer_score = p.side == WHITE ? p.e.passer_score : -p.e.passer_score;
    r.full = evaluate(p);
    // A window of approx ± 1 around the approximation drives the lazy evaluation into its
    // narrow-window branch.
    r.lazy_narrow = eval_lazy(p, r.approx - 1, r.approx + 1);
    // Both copies get the same fifty-move count before the wide-window call, so the comparison
    // stays like for like.
    p.fifty = 90;
    r.lazy_wide = eval_lazy(p, -32000, 32000);
    return r;
}

TEST(EvalMirrorTest, PositionAndColourMirrorScoreTheSame) {
    init_eval_defaults();
    const std::vector<std::string> fens = load_positions();
    ASSERT_GE(fens.size(), 20u);
    for (const std::string& fen : fens) {
        const std::string mirrored = mirror_fen(fen);
        // Mirroring twice must give back the original string, so a mismatch below comes from the
        // evaluation and not from mirror_fen.
        ASSERT_EQ(mirror_fen(mirrored), fen);
        const Result a = evaluate_all(checked_position(fen));
        const Result b = evaluate_all(checked_position(mirrored));
        EXPECT_EQ(a.approx, b.approx) << fen;
        EXPECT_EQ(a.full, b.full) << fen;
        EXPECT_EQ(a.lazy_narrow, b.lazy_narrow) << fen;
        EXPECT_EQ(a.lazy_wide, b.lazy_wide) << fen;
        EXPECT_EQ(a.mode, b.mode) << fen;
        EXPECT_EQ(a.null_ok, b.null_ok) << fen;
        EXPECT_EQ(a.material, b.material) << fen;
        EXPECT_EQ(a.passer_score, b.passer_score) << fen;
    }
    // Leaves the default weights in place for later tests, since evaluate_all changed them for
    // each side.
    init_eval_defaults();
}

// Modes seen over the list, so that the recognizers take part in the comparison.
TEST(EvalMirrorTest, ListCoversEveryMode) {
    init_eval_defaults();
    // Indexed by p.e.mode, which this test takes to lie in 0..3.
    bool seen[4] = {};
    for (const std::string& fen : load_positions()) {
        Position p = checked_position(fen);
        // Only called for its side effect of setting p.e.mode; the score is discarded.
        eval_approx(p);
        seen[p.e.mode] = true;
    }
    for (int m = 0; m < 4; m++) EXPECT_TRUE(seen[m]) << m;
}

}  // namespace
