// The opening book file and the internal book.
#pragma once

void load_book();
