// The internal book: Tarn's own opening lines, turned into book entries when
// no book file can be opened.
#pragma once

// Tarn's opening lines in byte order, each from the start position: moves in
// coordinate text separated by blanks; a "-" right after a move marks it as
// one to answer but never to play. Ends with a null entry.
extern const char* const book_lines[];

// Replaces the book by the entries of book_lines.
void build_internal_book();
// The same for another null-terminated table of lines.
void build_book_from_lines(const char* const* lines);
// Adds the moves of one line to the table being built, playing them on a
// scratch board from the start position; the line stops at a move that is
// malformed, truncated or not legal.
void add_book_line(const char* text);
