// Every end of the process goes through EndProcess: the clean-up hook, the
// host's leave-taking, the flush of standard output, the exit status.
#include "platform/Process.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/Host.h"

namespace {

void (*volatile Cleanup)() = nullptr;

void RunCleanup() {
  void (*cleanup)() = Cleanup;
  Cleanup = nullptr;
  if (cleanup) cleanup();
}

void OnInterrupt(int) {
  // Only async-signal-safe calls here: the clean-up hook promises to be.
  RunCleanup();
  static const char text[] = "^C\n";
  ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
  (void)ignored;
  _exit(255);
}

}  // namespace

void SetExitCleanup(void (*cleanup)()) { Cleanup = cleanup; }

void EndProcess(int status) {
  RunCleanup();
  std::fflush(stdout);
  HostEnd(status);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

void BreakProcess() {
  std::fputs("^C\n", stdout);
  EndProcess(255);
}

void CloseProcess() { EndProcess(255); }

void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}
