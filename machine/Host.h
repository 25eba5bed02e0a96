// The seam between the machine (machine/) and a host.  A host only shows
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
// What the user can do now besides clicking (DisplayActionUndo,
// DisplayActionKeep of machine/Display.h), for hosts with buttons for them.
void HostActions(uint8_t actions);
// Called at the start of every request that reads input.  The host hands
// over raw input through PostPointer, PostButtons, PostKey, and ends the
// process through BreakProcess or CloseProcess; it may wait when nothing has
// changed since the last request.
void HostPump(InputRead kind);
// The track file is written and checked at `path`: a host may take it
// further (the native editors send it to the calculator when asked with
// --send).  Returns the status the run then ends with: 0, or the failure's.
int HostTrackWritten(const char* path);
// The process is about to end with `status`.
void HostEnd(int status);

// What the console is, for echo and for escape sequences.
enum class ConsoleKind : uint8_t {
  Stream,    // a pipe or a file: nothing is echoed, and ESC is always the Esc key
  Terminal,  // a terminal: the console echoes and edits itself; cursor and function
             // keys arrive as escape sequences
  Page,      // the web page's console pane: the console echoes; keys arrive as bytes,
             // ESC is always the Esc key, cursor keys are not sent
};
ConsoleKind HostConsoleKind();
// Waits at most `waitMs` milliseconds (-1: as long as it takes) for console input and
// moves up to `capacity` bytes of it into `bytes`.  Returns the number moved, 0 when the
// wait ran out, -1 at end of input, ConsoleResumed when the process was stopped during
// the wait (Ctrl-Z) and now goes on in the foreground: the screen may no longer show the
// question and the answer so far.
constexpr int ConsoleResumed = -2;
int HostConsoleRead(uint8_t* bytes, int capacity, int waitMs);
// The columns of the screen the console writes to, where a line longer than that wraps
// onto the next row; 0 when the console does not wrap its lines (a stream, a page) or the
// width is not known.  Kept current when the terminal changes its size.
int HostConsoleColumns();
// Console text as is: prompts, echo, the run-time error report, "^C", the graphics
// layer's message.
void HostConsoleWrite(const char* text, int length);
// A line read begins (true) or ends (false): a terminal is taken out of its own line
// editing and echo for that time.  Hosts without a terminal do nothing.
void HostConsoleReading(bool reading);
