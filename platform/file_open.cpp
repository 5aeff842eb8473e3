/*
 * Opens files by path only when they are regular files: open_regular_fd opens and checks the type,
 * open_checked maps an fopen mode onto it and can refuse one given file, and the two public
 * openers wrap it.
 */
#include "platform/file_open.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_regular_fd(const char* path, int flags) {
    // Non-blocking so that a FIFO without a partner cannot hang the open.
    int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    // Checked on the open descriptor itself, so the answer describes the file actually opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    int fl = fcntl(fd, F_GETFL);
    // Blocking mode comes back so later reads and writes behave as usual.
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

static std::FILE* open_checked(const char* path, const char* mode, const struct stat* avoid) {
    int flags;
    switch (mode[0]) {
        case 'r': flags = O_RDONLY; break;
        case 'w':
        // No O_TRUNC here: "w" truncates below, only after the checks pass.
        case 'a': flags = O_WRONLY | O_CREAT | (mode[0] == 'a' ? O_APPEND : 0); break;
        default: return nullptr;
    }
    int fd = open_regular_fd(path, flags);
    if (fd < 0) return nullptr;
    struct stat st {};
    bool refused = avoid && (fstat(fd, &st) != 0 || (st.st_dev == avoid->st_dev && st.st_ino == avoid->st_ino));
    // Truncated only once it is known to be a file we may replace.
    if (refused || (mode[0] == 'w' && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    std::FILE* f = fdopen(fd, mode);
    // A failed fdopen leaves the descriptor open, so it is closed here.
    if (!f) close(fd);
    return f;
}

std::FILE* open_regular_file(const char* path, const char* mode) { return open_checked(path, mode, nullptr); }

std::FILE* open_regular_file_apart(const char* path, const char* mode, std::FILE* other) {
    struct stat st {};
    if (!other || fstat(fileno(other), &st) != 0) return nullptr;
    return open_checked(path, mode, &st);
}
