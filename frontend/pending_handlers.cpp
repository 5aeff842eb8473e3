// Placeholders for routines whose subsystems are not built yet. Each is removed
// from here when its real implementation lands.
#include "board/see.h"
#include "eval/king_safety.h"
#include "eval/tables.h"
#include "frontend/commands.h"
#include "search/search_init.h"
#include "search/hash.h"

// eval

// search

// book and learning


