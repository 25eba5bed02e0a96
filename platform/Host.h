// The seam between the shared platform code and a host.  A host only shows
// the display's pixels and hands over raw input; everything else (drawing,
// keyboard queue, mouse driver, console) is one code path for every host.
// Each program links exactly one host.
#pragma once
#include <cstdint>

// What kind of state the request that asks the host for input reads.
enum class InputRead : uint8_t {
  Keyboard,  // KeyWaiting, TakeKey
  Pointer,   // mouse function 3: position and buttons
  Presses,   // mouse function 5: press counts
};

// The program's arguments; the host takes its own options and may end the
// process on a usage error.
void HostStart(int argc, char** argv);
// The display opened: show it.  False when it cannot be shown to anybody.
bool HostOpenDisplay();
// The display closed.
void HostCloseDisplay();
// The text that names the window and says what the current step expects.
void HostTitle(const char* text);
// Called at the start of every request that reads input.  The host hands
// over raw input through PostPointer, PostButtons, PostKey, and ends the
// process through BreakProcess or CloseProcess; it may wait when nothing has
// changed since the last request.
void HostPump(InputRead kind);
// The process is about to end with `status`.
void HostEnd(int status);
