// tarn_tbgen: writes the endgame table files that the engine probes, and
// optionally checks them against the engine's move generator.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/zobrist.h"
#include "platform/tb_format.h"
#include "search/tb_generate.h"
#include "platform/tb_kit.h"
#include "search/tablebase_check.h"

// Exit status 2 marks a command-line error.
static int usage() {
    std::fprintf(stderr,
                 "usage: tarn_tbgen [-j THREADS] [--verify] DIRECTORY [TABLE ...]\n"
                 "Writes the tables named (such as KQK or KRKN; all endings of three and four pieces\n"
                 "when none is named) and the tables they depend on into DIRECTORY. With --verify,\n"
                 "then checks a sample of every table in DIRECTORY against the engine's move generator.\n");
    return 2;
}

// Elapsed seconds by the steady clock, unaffected by changes to the system time.
static double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Checks every 17th entry of each table in the folder.
static bool verify(const char* directory) {
    constexpr i32 BLOCKS = 32768;  // about 270 MB: a 4-piece ending and what it falls into
    std::vector<u8> cache(size_t(BLOCKS) * TB_CACHE_BLOCK_BYTES);
    // The cache is handed to the probing kit before tbk_init opens the folder.
    tbk_set_cache(cache.data(), BLOCKS);
    tbk_init(directory);
    bool ok = true;
    // Table ids run from 1 through TB_TABLE_COUNT inclusive, each for both sides to move; tables
    // missing from the folder are skipped.
    for (int id = 1; id <= TB_TABLE_COUNT; id++)
        for (int side = 0; side < 2; side++) {
            if (!tbk_table_available(id, side)) continue;
            u64 checked = 0;
            // Returns the number of wrong entries and sets checked to the number examined, here
            // every 17th.
            const u64 wrong = check_tb_table(id, side, 17, checked);
            std::printf("%-6s %s checked %9llu, wrong %llu\n", tb_materials[id].name, side == WHITE ? "w" : "b",
                        static_cast<unsigned long long>(checked), static_cast<unsigned long long>(wrong));
            std::fflush(stdout);
            // One wrong entry anywhere fails the whole check, while the loop still reports every
            // remaining table.
            ok = ok && wrong == 0;
        }
    // Detached before the vector's buffer is freed on return.
    tbk_set_cache(nullptr, 0);
    return ok;
}

int main(int argc, char** argv) {
    int threads = 2;
    bool check = false;
    int arg = 1;
    // Options come before the directory; the first argument not starting with "-" ends them.
    while (arg < argc && argv[arg][0] == '-') {
        // A "-j" with no argument after it falls through to usage.
        if (std::strcmp(argv[arg], "-j") == 0 && arg + 1 < argc) {
            // atoi gives 0 for a non-number, which the range check refuses.
            threads = std::atoi(argv[arg + 1]);
            if (threads < 1 || threads > 64) return usage();
            arg += 2;
        } else if (std::strcmp(argv[arg], "--verify") == 0) {
            check = true;
            arg++;
        } else {
            return usage();
        }
    }
    if (arg >= argc) return usage();
    const char* directory = argv[arg++];
    // A directory that already exists is accepted.
    if (mkdir(directory, 0777) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cannot create %s\n", directory);
        return 1;
    }
    // Key bytes and attack tables are built here because generation uses them.
    init_key_bytes();
    init_bitboards();
    init_magics();
    const auto start = std::chrono::steady_clock::now();
    // The arguments after the directory are the table names, possibly none.
    if (!tb_generate(directory, argv + arg, argc - arg, threads, true)) return 1;
    std::printf("written in %.1f s\n", seconds_since(start));
    if (check) {
        const auto begun = std::chrono::steady_clock::now();
        const bool ok = verify(directory);
        std::printf("%s in %.1f s\n", ok ? "verified" : "VERIFICATION FAILED", seconds_since(begun));
        // Exit status 1 covers a directory that cannot be created, failed generation and failed
        // verification.
        if (!ok) return 1;
    }
    return 0;
}
