// The run-time error report.
#include "machine/RunError.h"

#include <cstdio>

#include "machine/Host.h"
#include "machine/Process.h"

// Formats the report in a local buffer and writes it before EndProcess, since nothing after that
// call runs.
void RunError(int code, uint16_t site) {
  char report[48];
  const int length = std::snprintf(report, sizeof report, "Runtime error %03d at 0000:%04X.\n", code, site);
  HostConsoleWrite(report, length);
  EndProcess(code);
}
