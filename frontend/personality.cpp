#include "frontend/personality.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/options.h"
#include "platform/directory.h"
#include "platform/file_open.h"

std::string personality_list;

namespace {

const char PERSONALITY_DIR[] = "personalities";
const char INI_SUFFIX[] = ".ini";
constexpr std::size_t SUFFIX_LEN = 4;
// The combo's choice text, as a GUI is offered it.
constexpr std::size_t CHOICE_LIST_MAX = 2047;
constexpr std::size_t PATH_MAX_CHARS = 1023;
// Longer lines reach parse_setoption as several pieces.
constexpr std::size_t PIECE_MAX = 255;
constexpr int INI_NESTING_MAX = 8;

// The name becomes part of a path: one plain file name only, so that it cannot
// reach outside the folder.
bool is_plain_name(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Blanks and line ends would break the combo's "var" list and its option line.
bool is_listable_name(const std::string& name) {
    return is_plain_name(name) && name.find_first_of(" \t\n\r") == std::string::npos;
}

// The files being read, innermost last, to refuse one that includes itself.
struct OpenIni {
    dev_t device;
    ino_t inode;
};
std::vector<OpenIni> open_inis;

// One piece of at most PIECE_MAX characters, stopping after a line end, which
// is not kept; a carriage return before the line end is dropped too.
// False at the end of the file with nothing read.
bool read_piece(std::FILE* f, char* piece) {
    std::size_t n = 0;
    int c = 0;
    while (n < PIECE_MAX && (c = std::getc(f)) != EOF) {
        if (c == '\r') {
            int next = std::getc(f);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, f);
        }
        if (c == '\n') break;
        piece[n++] = static_cast<char>(c);
    }
    piece[n] = '\0';
    return n > 0 || c == '\n';
}

}  // namespace

void list_personalities() {
    personality_list = "var main";
    std::vector<std::string> files;
    if (!list_regular_files(PERSONALITY_DIR, files)) return;
    // Byte order, so that the choices are the same on every machine.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (file.size() <= SUFFIX_LEN || file.compare(file.size() - SUFFIX_LEN, SUFFIX_LEN, INI_SUFFIX) != 0) continue;
        const std::string name = file.substr(0, file.size() - SUFFIX_LEN);
        if (!is_listable_name(name)) continue;
        if (file.find("default") != std::string::npos) {
            std::printf("Illegal Personality Name: %s\n", file.c_str());
            continue;
        }
        if (personality_list.size() + 5 + name.size() > CHOICE_LIST_MAX) continue;
        personality_list += " var ";
        personality_list += name;
    }
}

void apply_personality() {
    if (option_text(OPTION_PERSONALITY) == "main")
        apply_option_defaults(GROUP_PERSONALITY);
    else
        read_ini_file(INI_FROM_PERSONALITY);
}

void load_inifile() { read_ini_file(INI_FROM_OPTION); }

void read_ini_file(int source) {
    // A copy: a line of the file may change the option it came from.
    std::string path;
    bool allowed = true;
    if (source == INI_FROM_PERSONALITY) {
        const std::string name = option_text(OPTION_PERSONALITY);
        allowed = is_plain_name(name);
        path = std::string(PERSONALITY_DIR) + "/" + name + INI_SUFFIX;
    } else {
        path = option_text(OPTION_INIFILEPATH);
    }
    std::FILE* f = allowed && path.size() <= PATH_MAX_CHARS ? open_regular_file(path.c_str(), "r") : nullptr;
    if (!f) {
        std::printf("Cannot open %s\n", path.c_str());
        return;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0) st = {};
    for (const OpenIni& o : open_inis) {
        if (o.device == st.st_dev && o.inode == st.st_ino) {
            std::printf("info string ERROR: Ini file includes itself: %s\n", path.c_str());
            std::fclose(f);
            return;
        }
    }
    if (open_inis.size() >= INI_NESTING_MAX) {
        std::printf("info string ERROR: Ini files nested too deeply: %s\n", path.c_str());
        std::fclose(f);
        return;
    }
    std::printf("info string Loading ini file '%s'\n", path.c_str());
    open_inis.push_back({st.st_dev, st.st_ino});
    char piece[PIECE_MAX + 1];
    while (read_piece(f, piece)) parse_setoption(piece);
    open_inis.pop_back();
    std::fclose(f);
}
