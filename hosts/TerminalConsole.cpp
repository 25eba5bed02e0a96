// The console of the native hosts (window and scripted): standard input and
// output.  Console text goes through stdio and is flushed at once, so it
// stays in order with anything else the program writes to standard output.
//
// When standard input is a terminal, the console does its own editing and
// echo, so the terminal's are switched off: from the first line read to the
// end of the process the terminal does not echo (so it never shows a key the
// console has not stored, and Ctrl-C shows as the one "^C" the process writes,
// also while the display is open), and while a line is read it also hands
// over every byte at once instead of whole lines (ICANON and IEXTEN off).
// ISIG stays on: Ctrl-C, Ctrl-\ and Ctrl-Z remain signals.  The terminal's own
// settings come back at every end of the process and for the time of a stop
// (see SetTerminalHook).  Standard input that is no terminal is never
// touched.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "machine/Host.h"
#include "machine/Process.h"

namespace {

enum TerminalMode : int {
  OwnSettings,  // as the terminal was found
  Quiet,        // no echo, the terminal's own line editing
  Reading,      // no echo, no line editing: each byte as it comes
};

termios Found;      // the terminal's own settings, taken at the first line read
bool Taken = false;  // Found holds them
bool Refused = false;  // they could not be taken: the terminal is left alone
std::atomic<int> Wanted{OwnSettings};
static_assert(std::atomic<int>::is_always_lock_free, "the mode is read in a signal handler");

// Async-signal-safe: tcsetattr only.
void Apply(int mode) {
  termios settings = Found;
  if (mode != OwnSettings) settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (mode == Reading) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
  }
  while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0 && errno == EINTR) {
  }
}

void OnTerminalEvent(TerminalEvent event) {
  const int saved = errno;  // a signal handler must leave errno as it found it
  switch (event) {
    case TerminalEvent::End:
      Wanted.store(OwnSettings);
      Apply(OwnSettings);
      break;
    case TerminalEvent::Stop:
      Apply(OwnSettings);
      break;
    case TerminalEvent::Continue:
      Apply(Wanted.load());
      break;
  }
  errno = saved;
}

}  // namespace

ConsoleKind HostConsoleKind() {
  static const ConsoleKind kind = isatty(STDIN_FILENO) ? ConsoleKind::Terminal : ConsoleKind::Stream;
  return kind;
}

int HostConsoleRead(uint8_t* bytes, int capacity, int waitMs) {
  // What was written is on the screen before the program waits for a reply.
  std::fflush(stdout);
  if (waitMs >= 0) {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = poll(&input, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
  }
  ssize_t got;
  do {
    got = read(STDIN_FILENO, bytes, static_cast<size_t>(capacity));
  } while (got < 0 && errno == EINTR);
  return got <= 0 ? -1 : static_cast<int>(got);
}

void HostConsoleWrite(const char* text, int length) {
  std::fwrite(text, 1, static_cast<size_t>(length), stdout);
  std::fflush(stdout);
}

void HostConsoleReading(bool reading) {
  if (HostConsoleKind() != ConsoleKind::Terminal || Refused) return;
  if (!Taken) {
    if (tcgetattr(STDIN_FILENO, &Found) != 0) {
      Refused = true;
      return;
    }
    Taken = true;
    SetTerminalHook(OnTerminalEvent);  // Found is complete before any handler can use it
  }
  Wanted.store(reading ? Reading : Quiet);
  Apply(Wanted.load());
}
