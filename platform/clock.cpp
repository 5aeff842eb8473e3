#include "platform/clock.h"

#include <ctime>

#include "core/option_values.h"
#include "platform/page_warmer.h"

static u64 read_clock_ns(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000000u + static_cast<u64>(ts.tv_nsec);
}

u64 wall_clock_ms() { return read_clock_ns(CLOCK_MONOTONIC) / 1000000; }

u64 process_clock_ms() { return read_clock_ns(CLOCK_PROCESS_CPUTIME_ID) / 1000000; }

u64 engine_clock_ms() {
    // The warmings first: what they do between the two reads then counts for
    // the engine, a few microseconds, and the difference cannot go below 0.
    const u64 warming = warming_cpu_ns();
    const u64 process = read_clock_ns(CLOCK_PROCESS_CPUTIME_ID);
    // A thread that ended between the reads moves from its live clock to its
    // total: never let that step the clock back.
    static u64 last = 0;
    const u64 now = process > warming ? process - warming : 0;
    if (now > last) last = now;
    return last / 1000000;
}

// -1 while no search holds the choice, else 1 for the process clock, 0 for the wall clock.
static int held_clock = -1;

void hold_clock_choice() { held_clock = option_value(OPTION_PROCESS_TIME) ? 1 : 0; }

void release_clock_choice() { held_clock = -1; }

u64 gettime() {
    const bool process = held_clock >= 0 ? held_clock == 1 : option_value(OPTION_PROCESS_TIME) != 0;
    return process ? engine_clock_ms() : wall_clock_ms();
}
