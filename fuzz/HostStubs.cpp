// The host seam for the fuzz targets: nothing is shown and no input is ever
// asked for, so a request for input is a fault of the target.
#include <cstdlib>

#include "machine/Host.h"

void HostStart(int, char**) {}
bool HostOpenDisplay() { return true; }
void HostCloseDisplay() {}
void HostTitle(const char*) {}
void HostActions(uint8_t) {}
void HostPump(InputRead) { std::abort(); }
void HostEnd(int) {}
ConsoleKind HostConsoleKind() { return ConsoleKind::Stream; }
int HostConsoleRead(uint8_t*, int, int) { std::abort(); }
void HostConsoleWrite(const char*, int) {}
void HostConsoleReading(bool) {}
