/*
 * Keeps the learning table in memory and moves it to and from a file of 48000 records of 24
 * little-endian bytes each. load_learning decodes what the file holds and empties records that
 * fail is_sound_record. It then rebases the ages so that learn_generation is one above the newest.
 * store_learning and probe_learning scan the whole table linearly. save_learning encodes every
 * entry and replaces the file when the Learning option is on. Stores made before load_learning get
 * age 0.
 */
#include "book/learning.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/option_values.h"
#include "platform/whole_file.h"

LearnEntry learn_table[LEARN_ENTRIES];
u32 learn_generation = 0;

namespace {

const char LEARN_FILE[] = "learn.lrn";

u32 get_u32(const unsigned char* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

u64 get_u64(const unsigned char* p) { return static_cast<u64>(get_u32(p)) | static_cast<u64>(get_u32(p + 4)) << 32; }

void put_u32(unsigned char* p, u32 v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_u64(unsigned char* p, u64 v) {
    put_u32(p, static_cast<u32>(v));
    put_u32(p + 4, static_cast<u32>(v >> 32));
}

// The file is little-endian whatever the machine.
void decode_entry(const unsigned char* p, LearnEntry& e) {
    e.key = get_u64(p);
    e.depth = static_cast<i32>(get_u32(p + 8));
    e.score = static_cast<i32>(get_u32(p + 12));
    e.age = get_u32(p + 16);
    e.reserved = get_u32(p + 20);
}

void encode_entry(const LearnEntry& e, unsigned char* p) {
    put_u64(p, e.key);
    put_u32(p + 8, static_cast<u32>(e.depth));
    put_u32(p + 12, static_cast<u32>(e.score));
    put_u32(p + 16, e.age);
    put_u32(p + 20, e.reserved);
}

// The file is outside input: only what store_learning could have written.
bool is_sound_record(const LearnEntry& e) {
    // An empty record is accepted whatever its key, age and reserved field hold.
    if (e.depth == 0 && e.score == 0) return true;
    return e.depth >= LEARN_DEPTH_UNIT && e.depth <= LEARN_MAX_DEPTH && e.depth % LEARN_DEPTH_UNIT == 0 &&
           e.score >= -LEARN_MAX_SCORE && e.score <= LEARN_MAX_SCORE;
}

}  // namespace

void load_learning() {
    // Left unfilled: only what the file holds is decoded, so a new or short file
    // costs no pass over the whole megabyte.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[LEARN_FILE_BYTES]);
    // A negative result means nothing could be read, and the table keeps whatever it held.
    const long n = read_file_head(LEARN_FILE, bytes.get(), LEARN_FILE_BYTES, true);
    if (n < 0) return;
    // Rounds up, so a trailing partial record is decoded with zero padding: n = 30 gives 2
    // entries, and bytes 30 to 47 are zeroed below.
    const int read_entries = static_cast<int>((n + LEARN_RECORD_BYTES - 1) / LEARN_RECORD_BYTES);
    std::memset(bytes.get() + n, 0, static_cast<std::size_t>(read_entries) * LEARN_RECORD_BYTES - n);
    for (int i = 0; i < read_entries; i++) {
        LearnEntry e;
        decode_entry(&bytes[i * LEARN_RECORD_BYTES], e);
        // A record no search could have stored becomes an all-zero entry.
        learn_table[i] = is_sound_record(e) ? e : LearnEntry{};
    }
    // Entries the file does not reach are empty; most are so already.
    const LearnEntry empty{};
    for (int i = read_entries; i < LEARN_ENTRIES; i++)
        if (std::memcmp(&learn_table[i], &empty, sizeof empty) != 0) learn_table[i] = empty;

    u32 max_age = 0, min_age = 0xFFFFFFFF;
    for (const LearnEntry& e : learn_table) {
        if (e.age > max_age) max_age = e.age;
        if (e.age < min_age) min_age = e.age;
    }
    // Ages spanning 0 to 0xFFFFFFFF would make the generation below wrap to 0; taking 1 as the
    // minimum gives 0xFFFFFFFF instead.
    if (max_age == 0xFFFFFFFF && min_age == 0) min_age = 1;
    // Once every entry is in use the oldest is moved down to age 0.
    if (min_age != 0)
        for (LearnEntry& e : learn_table) e.age -= min_age;
    // Ages 3 to 10 become 0 to 7, and the generation is 8; an all-empty table gives generation 1.
    learn_generation = max_age - min_age + 1;
}

void store_learning(u64 key, i32 depth, i32 score) {
    // The victim is the first entry of lowest age, ties going to the lowest depth read unsigned.
    // When no entry beats the starting bounds, entry 0 is taken.
    LearnEntry* victim = &learn_table[0];
    u32 victim_age = 0xFFFFFFFF;
    u32 victim_depth = 100;
    for (LearnEntry& e : learn_table) {
        if (e.key == key) {
            // A shallower result for a known key is dropped; an equal depth overwrites and
            // refreshes the age. Either way no other entry is touched.
            if (e.depth <= depth) {
                e.depth = depth;
                e.score = score;
                e.age = learn_generation;
            }
            return;
        }
        // Unsigned: a negative depth counts as very deep and is kept.
        u32 d = static_cast<u32>(e.depth);
        if (e.age < victim_age || (e.age == victim_age && d < victim_depth)) {
            victim = &e;
            victim_age = e.age;
            victim_depth = d;
        }
    }
    victim->key = key;
    victim->depth = depth;
    victim->score = score;
    victim->age = learn_generation;
}

void save_learning() {
    if (!option_value(OPTION_LEARNING)) return;
    std::vector<unsigned char> bytes(LEARN_FILE_BYTES);
    for (int i = 0; i < LEARN_ENTRIES; i++) encode_entry(learn_table[i], &bytes[i * LEARN_RECORD_BYTES]);
    // A nonzero result is an errno value, reported as a UCI info string; the table itself stays as
    // it is.
    int err = replace_file(LEARN_FILE, bytes.data(), bytes.size());
    if (err) std::printf("info string Cannot save %s: %s\n", LEARN_FILE, std::strerror(err));
}

bool probe_learning(u64 key, i32 depth, i32* score) {
    for (const LearnEntry& e : learn_table) {
        // The scan stops at the first entry for key that is deep enough, in table order.
        if (e.key == key && e.depth >= depth) {
            *score = e.score;
            return true;
        }
    }
    return false;
}
