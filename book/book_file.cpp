#include "book/book_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

u64 read_le(const unsigned char* p, int bytes) {
    u64 v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

BookEntry decode_record(const unsigned char* p) {
    BookEntry e;
    e.key = read_le(p, 8);
    e.score = static_cast<i16>(static_cast<u16>(read_le(p + 8, 2)));
    e.flags = p[10];
    e.weight = p[11];
    return e;
}

// Replaces the book by the records of path; false when it cannot be opened
// (or is too large to be a book), leaving the old book in place.
bool read_book_file(const std::string& path) {
    std::FILE* f = open_regular_file(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size / BOOK_RECORD_BYTES > BOOK_MAX_RECORDS) {
        std::fclose(f);
        return false;
    }
    const i64 records = st.st_size / BOOK_RECORD_BYTES;
    // An empty file, or one too large for memory, leaves an empty book.
    if (!start_book_table(static_cast<i32>(records))) {
        std::fclose(f);
        return true;
    }
    // Only the records really read count; a short read leaves the rest out.
    constexpr int CHUNK = 16384;
    std::vector<unsigned char> buf(static_cast<std::size_t>(CHUNK) * BOOK_RECORD_BYTES);
    i64 done = 0;
    while (done < records) {
        const i64 want = records - done < CHUNK ? records - done : CHUNK;
        const std::size_t got = std::fread(buf.data(), 1, static_cast<std::size_t>(want) * BOOK_RECORD_BYTES, f);
        const i64 whole = static_cast<i64>(got / BOOK_RECORD_BYTES);
        for (i64 i = 0; i < whole; i++)
            book_entries[done + i] = decode_record(&buf[static_cast<std::size_t>(i) * BOOK_RECORD_BYTES]);
        index_entries(static_cast<i32>(done), static_cast<i32>(done + whole));
        done += whole;
        if (whole < want) break;
    }
    book_count = static_cast<i32>(done);
    std::fclose(f);
    return true;
}

}  // namespace

void load_book() {
    std::srand(static_cast<unsigned>(gettime()));
    if (!option_value(OPTION_OWN_BOOK)) return;
    // A copy: the option's text may be replaced while the book loads.
    const std::string path = option_text(OPTION_OWN_BOOK_PATH);
    if (path == loaded_book_path) return;
    loaded_book_path = path;
    if (!read_book_file(path)) {
        std::printf("%sCannot open %s, a small internal book will be used instead!\n", message_prefix(), path.c_str());
        build_internal_book();
        return;
    }
    std::printf("%sOpening Book: %d entries loaded\n", message_prefix(), book_count);
}
