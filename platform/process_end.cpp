/*
 * Stops every table warming before the process exits.
 */
#include "platform/process_end.h"

#include <cstdlib>

#include "platform/page_warmer.h"

void end_process(int code) {
    stop_all_warmings();
    std::exit(code);
}
