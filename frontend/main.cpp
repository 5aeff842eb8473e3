/*
 * Starts the engine once, then processes input forever; the loop never returns.
 */
#include "frontend/command_reader.h"
#include "frontend/startup.h"

int main() {
    init_engine();
    for (;;) process_input();
}
