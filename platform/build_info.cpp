/*
 * Holds the version label and the date and time this file was compiled.
 */
#include "platform/build_info.h"

const char engine_version[] = TARN_VERSION;
const char build_date[] = __DATE__;
const char build_time[] = __TIME__;
