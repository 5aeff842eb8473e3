// Start-up: the banner, every table in its order, the option defaults.
#pragma once

void init_engine();
// Console or pipe on standard input; empty input and output buffers.
void init_io();
