// The inspector's host: the display is drawn in memory to be written as a
// picture, and nothing is shown.  The inspector never asks for input.
#include <cstdio>
#include <cstdlib>

#include "machine/Host.h"

void HostStart(int, char**) {}
bool HostOpenDisplay() { return true; }
void HostCloseDisplay() {}
void HostTitle(const char*) {}
void HostActions(uint8_t) {}

void HostPump(InputRead) {
  std::fputs("velmora-trackinfo: no input to read\n", stderr);
  std::abort();
}

void HostEnd(int) {}

// No console input; console text (a run-time error report) goes to standard
// output.
ConsoleKind HostConsoleKind() { return ConsoleKind::Stream; }
int HostConsoleRead(uint8_t*, int, int) { return -1; }
void HostConsoleWrite(const char* text, int length) {
  std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  std::fflush(stdout);
}
void HostConsoleReading(bool) {}
