// The run-time error report, the end of a run that cannot go on.
#pragma once
#include <cstdint>

#include "system/ErrorCodes.h"

// Call sites named in the run-time error report: the console's reads.
constexpr uint16_t SiteReadLine = 0x0100;    // a line read: end of input
constexpr uint16_t SiteReadNumber = 0x0106;  // a number read: the reply is no number

// "Runtime error NNN at XXXX:XXXX." and a line break on standard output, then
// the end of the process with `code` (see system/ErrorCodes.h) as exit
// status.  `site` names the place that failed; it is shown as the location.
[[noreturn]] void RunError(int code, uint16_t site);
