// The console of the native hosts (window and scripted): standard input and
// output.  Console text goes through stdio and is flushed at once, so it
// stays in order with anything else the program writes to standard output.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Host.h"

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

void HostConsoleReading(bool) {}
