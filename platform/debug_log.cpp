/*
 * Appends time-stamped records to debug.txt, reopening it for each call; switch_debug_log writes
 * the start and stop banners and sets the time that every record's stamp counts from.
 */
#include "platform/debug_log.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/build_info.h"
#include "core/option_values.h"
#include "platform/clock.h"
#include "platform/file_open.h"

u64 debug_start_time = 0;
i32 debug_idle = 1;

static const char DEBUG_FILE[] = "debug.txt";
static const char STARS[] = "***************************\n";

// Opened and closed for every record or group, so the file is complete at any time.
static std::FILE* open_log() { return open_regular_file(DEBUG_FILE, "a"); }

static void put_record(std::FILE* f, const char* text, std::size_t len) {
    // The stamp is milliseconds since the log was switched on, right-aligned in seven columns.
    std::fprintf(f, "%7" PRIu64 ": %.*s\n", gettime() - debug_start_time, static_cast<int>(len), text);
}

void write_debug_record(const char* text) {
    std::FILE* f = open_log();
    if (!f) return;
    put_record(f, text, std::strlen(text));
    std::fclose(f);
}

void write_debug_lines(const char* text) {
    std::FILE* f = open_log();
    if (!f) return;
    // Splits at each line feed: "a\nb\n" gives records "a" and "b", with no empty record after the
    // last feed; empty text writes nothing.
    while (*text) {
        const char* end = std::strchr(text, '\n');
        std::size_t len = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
        put_record(f, text, len);
        text += len;
        if (*text == '\n') text++;
    }
    std::fclose(f);
}

void switch_debug_log() {
    if (option_value(OPTION_DEBUG)) {
        std::FILE* f = open_log();
        if (f) {
            std::fputs(STARS, f);
            std::fputs("*** Starting Debug Mode ***\n", f);
            std::fputs(STARS, f);
            std::fprintf(f, "BUILD: Tarn %s, %s %s\n", engine_version, build_date, build_time);
            std::fclose(f);
        }
        debug_idle = 0;
        // Taken after the banner is written, so the first record's stamp counts from here.
        debug_start_time = gettime();
        return;
    }
    // debug_idle only goes from 1 to 0, so after the first start every switch-off writes the stop
    // banner.
    if (debug_idle) return;
    std::FILE* f = open_log();
    if (!f) return;
    std::fprintf(f, "gettime(): %7" PRIu64 "\n", gettime() - debug_start_time);
    std::fputs(STARS, f);
    std::fputs("*** Stopping Debug Mode ***\n", f);
    std::fputs(STARS, f);
    std::fclose(f);
}
