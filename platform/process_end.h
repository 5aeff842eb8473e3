// The one way out of the engine: no thread it started outlives it.
#pragma once

// Stops and joins the table warmings (within one chunk each), then exits
// with code.
[[noreturn]] void end_process(int code);
