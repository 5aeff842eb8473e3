/*
 * Registers verified endgame table files for each material and side, and answers single table
 * bytes through a fixed pool of caller-supplied cache blocks. tbk_init forgets every registration,
 * empties the cache and scans each listed directory. tbk_set_cache lays out the blocks and a
 * power-of-two bucket array. tbk_read_value looks a block up by file and block number; on a miss
 * it reopens the file if needed, evicts the least recently used block and reads 8192 bytes into
 * it. Every block is on one recency list, and each filled block is also on one hash chain, all
 * kept in file-scope state.
 */
#include "platform/tb_kit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/tb_format.h"

// Counts tbk_find_table calls; nothing here resets it.
u64 tbk_lookups = 0;

namespace {

constexpr u32 DATA_BYTES = 8192;
// The data fills the end of each block and the header sits before it: with 8284-byte blocks the
// data starts at byte 92.
constexpr size_t DATA_OFFSET = TB_CACHE_BLOCK_BYTES - DATA_BYTES;
constexpr size_t MAX_DIRECTORY_LENGTH = 1023;

// What the file was when its data was last verified; a reopened file that
// differs in any of these is verified again. The change time catches a
// rewrite whose modification time was set back.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};
};

struct TableFile {
    int fd = -1;
    bool registered = false;
    std::string path;
    FileStamp verified;
};
// Indexed [table id][side]; row 0 stays unused because ids start at 1.
TableFile table_files[TB_TABLE_COUNT + 1][2];

// Lives at the front of each cache block. file is table * 2 + side, -1 while
// the block holds nothing.
struct BlockHeader {
    i32 file;
    i32 number;
    i32 hash_next;
    i32 newer;
    i32 older;
};
static_assert(sizeof(BlockHeader) <= DATA_OFFSET);
// Keeps every block start as aligned as the cache base, so the reinterpret_cast in block() meets
// BlockHeader's alignment.
static_assert(TB_CACHE_BLOCK_BYTES % alignof(BlockHeader) == 0);

u8* cache_memory = nullptr;
i32 cache_count = 0;
std::vector<i32> buckets;
u32 bucket_mask = 0;
i32 newest = -1, oldest = -1;

BlockHeader& block(i32 b) { return *reinterpret_cast<BlockHeader*>(cache_memory + size_t(b) * TB_CACHE_BLOCK_BYTES); }
u8* block_data(i32 b) { return cache_memory + size_t(b) * TB_CACHE_BLOCK_BYTES + DATA_OFFSET; }

// Only valid after tbk_set_cache has set bucket_mask for the power-of-two bucket array.
u32 bucket_of(i32 file, i32 number) {
    return ((static_cast<u32>(file) * 0x9E3779B1u) ^ (static_cast<u32>(number) * 0x85EBCA6Bu)) & bucket_mask;
}

// Fixes newest or oldest when b is at an end; b's own links go stale, so b must be relinked before
// the list is walked.
void unlink_lru(i32 b) {
    BlockHeader& h = block(b);
    if (h.newer >= 0) block(h.newer).older = h.older; else newest = h.older;
    if (h.older >= 0) block(h.older).newer = h.newer; else oldest = h.newer;
}

void link_newest(i32 b) {
    BlockHeader& h = block(b);
    h.newer = -1;
    h.older = newest;
    if (newest >= 0) block(newest).newer = b; else oldest = b;
    newest = b;
}

void unhash(i32 b) {
    BlockHeader& h = block(b);
    i32* link = &buckets[bucket_of(h.file, h.number)];
    while (*link >= 0 && *link != b) link = &block(*link).hash_next;
    if (*link == b) *link = h.hash_next;
    h.file = -1;
}

// Every block becomes empty and free, the oldest first in line for reuse.
void empty_cache() {
    newest = oldest = -1;
    for (i32& head : buckets) head = -1;
    // Linking in index order leaves block 0 oldest, so the first misses fill blocks 0, 1, 2 and so
    // on.
    for (i32 b = 0; b < cache_count; b++) {
        block(b).file = -1;
        block(b).hash_next = -1;
        link_newest(b);
    }
}

void refuse(const std::string& path, const char* reason) {
    std::printf("info string Tablebase file %s refused: %s\n", path.c_str(), reason);
    std::fflush(stdout);
}

FileStamp stamp_of(const struct stat& st) {
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool same_stamp(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && same_time(a.modified, b.modified) &&
           same_time(a.changed, b.changed);
}

// Opens path when it is a regular file whose header and length fit the
// table. The data checksum is verified too unless known is the stamp of this
// very file when it was last verified; stamp becomes the file's stamp. -1
// otherwise, after one "info string" line unless the file simply does not exist.
int open_table(const std::string& path, const TbMaterial& m, int side, const FileStamp* known, FileStamp& stamp) {
    // With O_NONBLOCK a FIFO opens at once instead of waiting for a writer; fstat then refuses it
    // as not regular.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) refuse(path, "cannot be opened");
        return -1;
    }
    const char* reason = nullptr;
    struct stat st {};
    TbHeader header;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The stamp is written only for a regular file.
    if (regular) stamp = stamp_of(st);
    if (!regular) {
        reason = "not a regular file";
    } else if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
        reason = "truncated";
    } else if (std::memcmp(header.magic, TB_MAGIC, sizeof header.magic) != 0) {
        reason = "not a table file of this engine";
    } else if (!tb_header_matches(header, m, side)) {
        reason = "damaged header or another table";
    } else if (static_cast<u64>(st.st_size) != TB_HEADER_SIZE + m.size) {
        // For example, a file one byte short is "truncated" and one byte long is "wrong length".
        reason = static_cast<u64>(st.st_size) < TB_HEADER_SIZE + m.size ? "truncated" : "wrong length";
    } else if (!known || !same_stamp(*known, stamp)) {
        // One 64 KiB buffer serves every call.
        static u8 chunk[1 << 16];
        u64 sum = TB_CHECKSUM_SEED, done = 0;
        while (done < m.size) {
            const size_t want = static_cast<size_t>(std::min<u64>(sizeof chunk, m.size - done));
            // A short read stops the loop, and the remaining gap is reported as "cannot be read".
            if (pread(fd, chunk, want, static_cast<off_t>(TB_HEADER_SIZE + done)) != static_cast<ssize_t>(want)) break;
            sum = tb_checksum(sum, chunk, want);
            done += want;
        }
        if (done != m.size) reason = "cannot be read";
        else if (sum != header.data_checksum) reason = "checksum mismatch";
    }
    if (reason) {
        close(fd);
        refuse(path, reason);
        return -1;
    }
    return fd;
}

void drop_table(TableFile& f, const char* reason) {
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    f.registered = false;
    refuse(f.path, reason);
}

// A missing or non-directory path is skipped without a message.
void register_directory(const std::string& directory) {
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    std::string prefix = directory;
    if (prefix.back() != '/') prefix += '/';
    for (int id = 1; id <= TB_TABLE_COUNT; id++)
        for (int side = 0; side < 2; side++) {
            TableFile& f = table_files[id][side];
            // The first directory in the list that holds a valid file for a table and side keeps
            // it.
            if (f.registered) continue;  // an earlier directory had it
            char name[32];
            tb_file_name(tb_materials[id], side, name, sizeof name);
            const std::string path = prefix + name;
            FileStamp stamp;
            const int fd = open_table(path, tb_materials[id], side, nullptr, stamp);
            if (fd < 0) continue;
            f.fd = fd;
            f.registered = true;
            f.path = path;
            f.verified = stamp;
        }
}

}  // namespace

// Paths, stamps and registrations stay, so tbk_read_value can reopen the files later.
void tbk_close_all_files() {
    for (auto& pair : table_files)
        for (TableFile& f : pair) {
            if (f.fd >= 0) close(f.fd);
            f.fd = -1;
        }
}

// Splitting "a,,b;" registers "a" and "b": the empty pieces between ",," and after ";" have length
// 0 and are skipped, and the final NUL ends the loop.
int tbk_init(const char* directories) {
    init_tb_materials();
    tbk_close_all_files();
    for (auto& pair : table_files)
        for (TableFile& f : pair) f = TableFile{};
    // Blocks read before may belong to files that are now different.
    empty_cache();
    if (directories) {
        const char* p = directories;
        while (true) {
            const char* end = p;
            while (*end && *end != ',' && *end != ';') end++;
            const size_t length = static_cast<size_t>(end - p);
            if (length > 0 && length <= MAX_DIRECTORY_LENGTH) register_directory(std::string(p, length));
            if (!*end) break;
            p = end + 1;
        }
    }
    // The largest slot_count among the registered tables; 0 when none is registered.
    int most = 0;
    for (int id = 1; id <= TB_TABLE_COUNT; id++)
        for (int side = 0; side < 2; side++)
            if (table_files[id][side].registered && tb_materials[id].slot_count > most)
                most = tb_materials[id].slot_count;
    return most;
}

void tbk_set_cache(void* memory, i32 count) {
    cache_memory = count > 0 ? static_cast<u8*>(memory) : nullptr;
    cache_count = cache_memory ? count : 0;
    // The smallest power of two at or above count: 100 blocks give 128 buckets and mask 127.
    u32 size = 1;
    while (size < static_cast<u32>(cache_count)) size <<= 1;
    // With no cache the bucket array is empty, and tbk_read_value returns before indexing it.
    buckets.assign(cache_count ? size : 0, -1);
    buckets.shrink_to_fit();
    bucket_mask = size - 1;
    empty_cache();
}

int tbk_find_table(const i32 counts[10]) {
    tbk_lookups++;
    return tb_find_material(counts);
}

bool tbk_table_available(int table, int side) {
    if (table < 1 || table > TB_TABLE_COUNT || (side != WHITE && side != BLACK)) return false;
    return table_files[table][side].registered;
}

u64 tbk_index(int table, int side, const i32* first, const i32* second, i32 ep_square, i32 invert) {
    (void)side;  // each side has a file of its own
    // An unknown table gives an index of all ones.
    if (table < 1 || table > TB_TABLE_COUNT) return ~u64(0);
    return tb_index_of_lists(tb_materials[table], first, second, ep_square, invert);
}

i32 tbk_read_value(int table, int side, u64 index) {
    if (!tbk_table_available(table, side) || cache_count == 0) return TB_NO_RESULT;
    const TbMaterial& m = tb_materials[table];
    if (index >= m.size) return TB_NO_RESULT;
    const i32 file = table * 2 + side;
    // Index 20000 lies in block 2 at offset 3616, since 2 * 8192 = 16384.
    const i32 number = static_cast<i32>(index / DATA_BYTES);
    const u32 offset = static_cast<u32>(index % DATA_BYTES);
    i32& head = buckets[bucket_of(file, number)];
    // A hit moves the block to the newest end, which keeps it out of eviction longest.
    for (i32 b = head; b >= 0; b = block(b).hash_next)
        if (block(b).file == file && block(b).number == number) {
            unlink_lru(b);
            link_newest(b);
            return tb_value_of_byte(block_data(b)[offset]);
        }

    TableFile& f = table_files[table][side];
    // A file closed by tbk_close_all_files reopens here; an unchanged stamp skips the checksum,
    // and a failure unregisters the table.
    if (f.fd < 0) {
        FileStamp stamp;
        f.fd = open_table(f.path, m, side, &f.verified, stamp);
        if (f.fd < 0) {
            f.registered = false;
            return TB_NO_RESULT;
        }
        f.verified = stamp;
    }
    // cache_count > 0 and empty_cache linking every block mean oldest is a valid block.
    const i32 b = oldest;
    if (block(b).file >= 0) unhash(b);
    unlink_lru(b);
    const u64 start = u64(number) * DATA_BYTES;
    // The table's last block may be short: m.size - start bytes.
    const size_t length = static_cast<size_t>(std::min<u64>(DATA_BYTES, m.size - start));
    if (pread(f.fd, block_data(b), length, static_cast<off_t>(TB_HEADER_SIZE + start)) !=
        static_cast<ssize_t>(length)) {
        // The block stays empty but linked, so it is reused first after the failed read, and
        // drop_table unregisters the file.
        block(b).file = -1;
        link_newest(b);
        drop_table(f, "cannot be read");
        return TB_NO_RESULT;
    }
    BlockHeader& h = block(b);
    h.file = file;
    h.number = number;
    // The new block goes to the front of its bucket chain.
    h.hash_next = head;
    head = b;
    link_newest(b);
    return tb_value_of_byte(block_data(b)[offset]);
}
