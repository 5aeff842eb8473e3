// A cursor that reads blank-separated fields the way a "%s %c %d" scan would,
// but never writes past a field's capacity and never overflows a number.
#pragma once

namespace field_scan {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace field_scan

struct FieldScanner {
    const char* p;

    void skip_blanks() {
        while (*p && field_scan::is_blank(*p)) p++;
    }
    // Skips blanks and the word behind them; gives where it starts and its length.
    int word_span(const char*& start) {
        skip_blanks();
        start = p;
        while (*p && !field_scan::is_blank(*p)) p++;
        return static_cast<int>(p - start);
    }
    // Reads a blank-delimited word; returns its full length (which may exceed cap,
    // in which case only cap characters are stored).
    int word(char* out, int cap) {
        const char* start;
        const int len = word_span(start);
        const int kept = len < cap ? len : cap;
        for (int i = 0; i < kept; i++) out[i] = start[i];
        out[kept] = 0;
        return len;
    }
    bool character(char& out) {
        skip_blanks();
        if (!*p) return false;
        out = *p++;
        return true;
    }
    // An optional sign and at least one digit; a value beyond the int range saturates.
    bool integer(long long& out) {
        skip_blanks();
        const char* q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (*q < '0' || *q > '9') return false;
        long long v = 0;
        while (*q >= '0' && *q <= '9') {
            if (v < 100000000000LL) v = v * 10 + (*q - '0');
            q++;
        }
        p = q;
        out = negative ? -v : v;
        return true;
    }
};
