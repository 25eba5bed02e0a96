// A host that shows nothing and reads nothing, for programs that draw on the
// shared display without a window: the inspector's pictures, the fuzz
// targets and the road stamping timed in wasm.  The display opens in memory
// only.  None of these programs ever asks for input, so a request for it is
// a fault of the program: it is named on standard error and the process
// aborts.  Console text (a run-time error report, the graphics layer's
// message) goes to standard output.
#include <cstdio>
#include <cstdlib>

#include "machine/Host.h"

namespace {

[[noreturn]] void NoInput() {
  std::fputs("no input to read: this program's host shows nothing and takes no input\n", stderr);
  std::abort();
}

}  // namespace

void HostStart(int, char**) {}
bool HostOpenDisplay() { return true; }
void HostCloseDisplay() {}
void HostTitle(const char*) {}
void HostActions(uint8_t) {}
void HostPump(InputRead) { NoInput(); }
int HostTrackWritten(const char*) { return 0; }
void HostEnd(int) {}

ConsoleKind HostConsoleKind() { return ConsoleKind::Stream; }
int HostConsoleRead(uint8_t*, int, int) { NoInput(); }
void HostConsoleWrite(const char* text, int length) {
  std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  std::fflush(stdout);
}
void HostConsoleReading(bool) {}
int HostConsoleColumns() { return 0; }
