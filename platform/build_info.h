// Version label and build stamp shown by the banner, "id name" and the debug log.
#pragma once

extern const char engine_version[];
extern const char build_date[];  // "Mmm dd yyyy"
extern const char build_time[];  // "hh:mm:ss"
