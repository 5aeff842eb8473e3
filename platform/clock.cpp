#include "platform/clock.h"

#include <ctime>

#include "frontend/options.h"

static u64 read_clock_ms(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000 + static_cast<u64>(ts.tv_nsec) / 1000000;
}

u64 wall_clock_ms() { return read_clock_ms(CLOCK_MONOTONIC); }

u64 process_clock_ms() { return read_clock_ms(CLOCK_PROCESS_CPUTIME_ID); }

u64 gettime() { return option_value(OPTION_PROCESS_TIME) ? process_clock_ms() : wall_clock_ms(); }
