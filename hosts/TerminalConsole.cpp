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
//
// The settings belong to the process group in the foreground: a job in the
// background that changed them would stop (SIGTTOU), and would take them
// from under the shell.  So at an end, a stop or a resume the settings are
// changed only while this process is in the foreground, with SIGTTOU
// ignored for that one call, so that the terminal passing to the shell in
// between cannot stop the process inside a signal handler.  A job resumed in
// the background gets its mode when it is brought to the foreground (the
// shell's SIGCONT then).  A resume in the foreground while a line is read
// wakes the read, so that the console draws the question again.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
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
// A byte here wakes a line read after a resume; both ends non-blocking.
int Wake[2] = {-1, -1};
// The screen's width in columns, read again after the terminal's size changed.
std::atomic<bool> SizeChanged{true};
int Columns = 0;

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

bool InForeground() { return tcgetpgrp(STDIN_FILENO) == getpgrp(); }

// Async-signal-safe: the settings of `mode` when the process is in the
// foreground (see above); false when it is not.
bool ApplyInForeground(int mode) {
  if (!InForeground()) return false;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before;
  sigaction(SIGTTOU, &ignore, &before);
  Apply(mode);
  sigaction(SIGTTOU, &before, nullptr);
  return true;
}

void OnTerminalEvent(TerminalEvent event) {
  const int saved = errno;  // a signal handler must leave errno as it found it
  switch (event) {
    case TerminalEvent::End:
      Wanted.store(OwnSettings);
      ApplyInForeground(OwnSettings);
      break;
    case TerminalEvent::Stop:
      ApplyInForeground(OwnSettings);
      break;
    case TerminalEvent::Continue: {
      const int mode = Wanted.load();
      if (ApplyInForeground(mode) && mode == Reading) {
        const char byte = 1;
        ssize_t ignored = write(Wake[1], &byte, 1);
        (void)ignored;
      }
      break;
    }
  }
  errno = saved;
}

void OnSizeChange(int) { SizeChanged.store(true); }

void DrainWake() {
  char bytes[64];
  while (read(Wake[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

ConsoleKind HostConsoleKind() {
  static const ConsoleKind kind = isatty(STDIN_FILENO) ? ConsoleKind::Terminal : ConsoleKind::Stream;
  return kind;
}

int HostConsoleRead(uint8_t* bytes, int capacity, int waitMs) {
  // What was written is on the screen before the program waits for a reply.
  std::fflush(stdout);
  if (waitMs >= 0 || Wake[0] >= 0) {
    pollfd input[2] = {{STDIN_FILENO, POLLIN, 0}, {Wake[0], POLLIN, 0}};
    int ready;
    do {
      ready = poll(input, Wake[0] >= 0 ? 2 : 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    if (Wake[0] >= 0 && (input[1].revents & POLLIN)) {
      DrainWake();
      return ConsoleResumed;
    }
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
    if (pipe2(Wake, O_NONBLOCK | O_CLOEXEC) != 0) Wake[0] = Wake[1] = -1;
    SetTerminalHook(OnTerminalEvent);  // Found is complete before any handler can use it
  }
  if (Wake[0] >= 0) DrainWake();  // a resume before this read has nothing to draw again
  Wanted.store(reading ? Reading : Quiet);
  // In the main flow a job in the background stops here until it is brought
  // to the foreground, as any program that needs the terminal does.
  Apply(Wanted.load());
}

int HostConsoleColumns() {
  static bool watching = false;
  if (!watching) {
    watching = true;
    struct sigaction action = {};
    action.sa_handler = OnSizeChange;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
  }
  if (SizeChanged.exchange(false)) {
    winsize size = {};
    Columns = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  }
  return Columns;
}
