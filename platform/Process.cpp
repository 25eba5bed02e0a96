// Every end of the process goes through EndProcess: the clean-up hook, the
// host's leave-taking, the flush of standard output, the exit status.
#include "platform/Process.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/Host.h"

namespace {

// Taken with one atomic exchange, so the clean-up runs once even when a
// signal arrives while the process is ending.
std::atomic<void (*)()> Cleanup{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the clean-up hook is read in a signal handler");

void RunCleanup() {
  void (*cleanup)() = Cleanup.exchange(nullptr);
  if (cleanup) cleanup();
}

// Signals that end the run from outside: the interrupt key, a closed
// terminal, a kill, a reader of our output that went away, and every other
// signal whose default is to end the process.  Each runs the clean-up
// first, so no half-written file is left behind.
constexpr int EndingSignals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGSYS, SIGTRAP, SIGABRT, SIGSEGV, SIGBUS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
    SIGIO,
};

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : EndingSignals) sigaddset(&set, signal);
  return set;
}

void OnEndingSignal(int signal) {
  // Only async-signal-safe calls here: the clean-up hook promises to be.
  RunCleanup();
  if (signal == SIGINT) {
    static const char text[] = "^C\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    _exit(255);
  }
  _exit(128 + signal);
}

}  // namespace

void SetExitCleanup(void (*cleanup)()) { Cleanup.store(cleanup); }

void EndProcess(int status) {
  // From here on no signal can cut in between the clean-up and the exit.
  HoldEndingSignals();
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
  action.sa_handler = OnEndingSignal;
  action.sa_mask = EndingSet();  // one handler at a time: the clean-up runs once
  for (int signal : EndingSignals) sigaction(signal, &action, nullptr);
  // A file-size limit makes a write fail with EFBIG (disk full, error 101)
  // instead of killing the run behind the clean-up's back.
  std::signal(SIGXFSZ, SIG_IGN);
}

void HoldEndingSignals() {
  const sigset_t ending = EndingSet();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
}

void ReleaseEndingSignals() {
  const sigset_t ending = EndingSet();
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}
