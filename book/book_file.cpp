#include "book/book_file.h"

#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/book_table.h"
#include "book/internal_book.h"
#include "core/option_values.h"
#include "platform/output.h"
#include "platform/clock.h"
#include "platform/file_open.h"

std::string loaded_book_path;
int (*book_random)() = std::rand;

namespace {

const char* message_prefix() { return protocol_mode == PROTOCOL_UCI ? "info string " : ""; }

static_assert(std::endian::native == std::endian::little, "the entries are read as the file's records lie");

// What a load made of a book file.
enum BookFileResult { BOOK_FILE_LOADED, BOOK_FILE_UNREADABLE, BOOK_FILE_TOO_LARGE };

// Replaces the book by the records of path. Unreadable: it cannot be opened,
// or no record of it can be read. Too large: it can be read, but its entries
// cannot be held in memory. Either way the old book may be gone.
BookFileResult read_book_file(const std::string& path) {
    std::FILE* f = open_regular_file(path.c_str(), "rb");
    if (!f) return BOOK_FILE_UNREADABLE;
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return BOOK_FILE_UNREADABLE;
    }
    const i64 records = st.st_size / BOOK_RECORD_BYTES;
    if (records == 0) {  // an empty book, loaded as such
        free_book();
        std::fclose(f);
        return BOOK_FILE_LOADED;
    }
    if (records > BOOK_MAX_RECORDS || !start_book_table(static_cast<i32>(records))) {
        std::fclose(f);
        return BOOK_FILE_TOO_LARGE;
    }
    // Straight into the table, a chunk at a time, indexed while still cached.
    // Only the records really read count; a short read leaves the rest out.
    constexpr i64 CHUNK = 16384;
    i64 done = 0;
    while (done < records) {
        const i64 want = records - done < CHUNK ? records - done : CHUNK;
        const i64 got =
            static_cast<i64>(std::fread(&book_entries[done], BOOK_RECORD_BYTES, static_cast<std::size_t>(want), f));
        index_entries(static_cast<i32>(done), static_cast<i32>(done + got));
        done += got;
        if (got < want) break;
    }
    std::fclose(f);
    if (done == 0) {
        free_book();
        return BOOK_FILE_UNREADABLE;
    }
    book_count = static_cast<i32>(done);
    return BOOK_FILE_LOADED;
}

}  // namespace

void load_book() {
    std::srand(static_cast<unsigned>(gettime()));
    if (!option_value(OPTION_OWN_BOOK)) return;
    // A copy: the option's text may be replaced while the book loads.
    const std::string path = option_text(OPTION_OWN_BOOK_PATH);
    if (path == loaded_book_path) return;
    loaded_book_path = path;
    const BookFileResult result = read_book_file(path);
    if (result == BOOK_FILE_LOADED) {
        std::printf("%sOpening Book: %d entries loaded\n", message_prefix(), book_count);
        return;
    }
    if (result == BOOK_FILE_UNREADABLE)
        std::printf("%sCannot open %s, a small internal book will be used instead!\n", message_prefix(), path.c_str());
    else
        std::printf("%sCannot hold %s in memory, a small internal book will be used instead!\n", message_prefix(),
                    path.c_str());
    build_internal_book();
}
