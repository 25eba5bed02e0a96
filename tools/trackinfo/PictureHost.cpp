// The inspector's host: the display is drawn in memory to be written as a
// picture, and nothing is shown.  The inspector never asks for input.
#include <cstdio>
#include <cstdlib>

#include "platform/Host.h"

void HostStart(int, char**) {}
bool HostOpenDisplay() { return true; }
void HostCloseDisplay() {}
void HostTitle(const char*) {}

void HostPump(InputRead) {
  std::fputs("velmora-trackinfo: no input to read\n", stderr);
  std::abort();
}

void HostEnd(int) {}
