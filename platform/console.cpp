/*
 * Thin wrappers over POSIX descriptor and terminal calls; each retries when a signal interrupts
 * it, so callers see only data, end of input or a real error.
 */
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

int is_console(int fd) { return isatty(fd) ? 1 : 0; }

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    if (!is_console(STDIN_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

int input_waiting(int fd) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int r = poll(&p, 1, 0);
        if (r >= 0) return r > 0 ? 1 : 0;
        // Other poll errors report input, so the caller's read meets the error itself.
        if (errno != EINTR) return 1;
    }
}

void wait_for_input(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

long read_input(int fd, char* buf, std::size_t size) {
    for (;;) {
        ssize_t n = read(fd, buf, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;
    }
}

void discard_typeahead(int fd) { tcflush(fd, TCIFLUSH); }
