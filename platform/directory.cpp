/*
 * Collects the names of the regular files in one directory.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool list_regular_files(const char* dir, std::vector<std::string>& names) {
    DIR* d = opendir(dir);
    if (!d) return false;
    while (const dirent* e = readdir(d)) {
        struct stat st {};
        // fstatat without flags follows links; . and .. are directories, so they never enter
        // names.
        if (fstatat(dirfd(d), e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
    }
    closedir(d);
    return true;
}
