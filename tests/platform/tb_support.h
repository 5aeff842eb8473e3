// Helpers for the tablebase tests: small tables generated once per test
// process into a scratch folder, crafted table files, and a kit cache.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/tb_format.h"
#include "search/tb_generate.h"
#include "platform/tb_kit.h"
#include "tests/test_support.h"

// A new empty folder, removed when the test process ends. A death test's
// child runs the same exit handlers: it must leave the folders to the process
// that made them, whose later tests still read them.
inline std::string scratch_folder() {
    static std::vector<std::string> made;
    static pid_t owner = 0;
    if (owner == 0) {
        owner = getpid();
        std::atexit([] {
            if (getpid() != owner) return;
            for (const std::string& d : made) std::filesystem::remove_all(d);
        });
    }
    char path[] = "/tmp/tarn_tb_XXXXXX";
    if (!mkdtemp(path)) return "";
    made.push_back(path);
    return path;
}

// KQK, KRK and KPK (with KBK and KNK, which KPK promotes into).
inline const std::string& generated_tables() {
    static std::string folder;
    if (folder.empty()) {
        init_tables_once();
        folder = scratch_folder();
        const char* names[] = {"KQK", "KRK", "KPK"};
        EXPECT_TRUE(tb_generate(folder.c_str(), names, 3, 1, false));
    }
    return folder;
}

inline int table_id(const char* name) {
    init_tb_materials();
    for (int id = 1; id <= TB_TABLE_COUNT; id++)
        if (std::string(tb_materials[id].name) == name) return id;
    ADD_FAILURE() << "no table " << name;
    return 0;
}

// Writes a table file of the engine's format with the given value bytes.
inline void write_table_file(const std::string& folder, const char* name, int side, const std::vector<u8>& bytes) {
    const TbMaterial& m = tb_materials[table_id(name)];
    ASSERT_EQ(bytes.size(), m.size);
    char file[32];
    tb_file_name(m, side, file, sizeof file);
    TbHeader h;
    tb_fill_header(h, m, side, tb_checksum(TB_CHECKSUM_SEED, bytes.data(), bytes.size()));
    std::FILE* f = std::fopen((folder + "/" + file).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(&h, sizeof h, 1, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string table_path(const std::string& folder, const char* name, int side) {
    char file[32];
    tb_file_name(tb_materials[table_id(name)], side, file, sizeof file);
    return folder + "/" + file;
}

// Registers the folder list with a cache of the given number of blocks;
// returns what the kit printed.
inline std::string use_tables(const std::string& folders, int blocks = 64) {
    static std::vector<u8> memory;
    tbk_set_cache(nullptr, 0);
    memory.assign(size_t(blocks) * TB_CACHE_BLOCK_BYTES, 0);
    tbk_set_cache(memory.data(), blocks);
    return capture_stdout([&] { tbk_init(folders.c_str()); });
}
