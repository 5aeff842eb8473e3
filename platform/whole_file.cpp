#include "platform/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_open.h"

namespace {

// Reads until size bytes or the end of the file; -1 on an error.
long read_all(int fd, char* buf, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The tail of the old file, from offset on, appended to out.
bool copy_tail(int from, off_t offset, int out) {
    if (lseek(from, offset, SEEK_SET) < 0) return false;
    char buf[65536];
    for (;;) {
        long n = read_all(from, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_all(out, buf, static_cast<std::size_t>(n))) return false;
    }
}

// A new file beside path that nobody else uses (two engines may share a folder).
int create_temporary(const char* path, std::string& temp_path) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        temp_path = std::string(path) + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Makes the rename itself durable; a failure here loses nothing written.
void sync_directory_of(const char* path) {
    std::string dir = path;
    std::size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The file a chain of symbolic links at path ends in: a save replaces that
// file and leaves the links in place. A relative link is taken from the
// folder of the link. After too many links the name stays a link, and opening
// it fails as a loop.
std::string resolve_links(const char* path) {
    std::string name = path;
    for (int hops = 0; hops < 40; hops++) {
        char target[4096];
        const ssize_t n = readlink(name.c_str(), target, sizeof target);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return name;
        const std::string link(target, static_cast<std::size_t>(n));
        const std::size_t slash = name.rfind('/');
        name = link[0] == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
    }
    return name;
}

}  // namespace

long read_file_head(const char* path, void* buf, std::size_t size, bool create_missing) {
    int fd = create_missing ? open_regular_fd(path, O_RDWR | O_CREAT) : -1;
    if (fd < 0) fd = open_regular_fd(path, O_RDONLY);
    if (fd < 0) return -1;
    long n = read_all(fd, static_cast<char*>(buf), size);
    close(fd);
    return n;
}

int replace_file(const char* name, const void* data, std::size_t size) {
    const std::string target = resolve_links(name);
    const char* path = target.c_str();
    int old = open_regular_fd(path, O_RDONLY);
    if (old < 0 && errno != ENOENT) return errno;
    mode_t old_mode = 0;
    if (old >= 0) {
        struct stat st {};
        // A file we may not write stays as it is, as an in-place write would.
        if (fstat(old, &st) != 0 || access(path, W_OK) != 0) {
            int err = errno;
            close(old);
            return err;
        }
        old_mode = st.st_mode & 07777;
    }
    std::string temp_path;
    int out = create_temporary(path, temp_path);
    if (out < 0) {
        int err = errno;
        if (old >= 0) close(old);
        return err;
    }
    bool ok = write_all(out, static_cast<const char*>(data), size);
    if (ok && old >= 0) ok = copy_tail(old, static_cast<off_t>(size), out) && fchmod(out, old_mode) == 0;
    if (ok) ok = fsync(out) == 0;
    int err = ok ? 0 : errno;
    if (old >= 0) close(old);
    if (close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp_path.c_str(), path) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp_path.c_str());
        return err ? err : EIO;
    }
    sync_directory_of(path);
    return 0;
}
