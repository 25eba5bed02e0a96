// Every end of the process goes through EndProcess: the clean-up hook, the
// terminal's own settings, the host's leave-taking, the flush of standard
// output, the exit status.  The signal handlers end the same way with
// async-signal-safe calls only.
#include "machine/Process.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "machine/Host.h"

namespace {

// Taken with one atomic exchange, so the clean-up runs once even when a
// signal arrives while the process is ending.
std::atomic<void (*)()> Cleanup{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "the clean-up hook is read in a signal handler");
std::atomic<void (*)()> SignalCleanup{nullptr};
std::atomic<void (*)(TerminalEvent)> Terminal{nullptr};
static_assert(std::atomic<void (*)(TerminalEvent)>::is_always_lock_free, "the terminal hook is read in a signal handler");

void RunCleanup() {
  void (*cleanup)() = Cleanup.exchange(nullptr);
  if (cleanup) cleanup();
}

// At a signal's end: both clean-ups.
void RunSignalCleanup() {
  RunCleanup();
  void (*cleanup)() = SignalCleanup.exchange(nullptr);
  if (cleanup) cleanup();
}

void TellTerminal(TerminalEvent event) {
  void (*hook)(TerminalEvent) = Terminal.load();
  if (hook) hook(event);
}

// From the first step of an end on, touching the terminal never stops the
// process: a job in the background (SIGTTOU) would otherwise stop for good
// with its ending signals held back.  The terminal hook still changes the
// settings only in the foreground.
void NeverStopForTheTerminal() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, nullptr);
}

// How many times the process has gone on after a stop.
std::atomic<unsigned> Continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted in a signal handler");

// Signals that end the run from outside: the interrupt key, a closed
// terminal, a kill, a reader of our output that went away, and the other
// signals whose default is to end the process.  Each runs the clean-up and
// gives the terminal its settings back first, so no half-written file and no
// terminal without echo is left behind.
constexpr int EndingSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGPIPE, SIGALRM,
                                 SIGUSR1, SIGUSR2,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGPWR
                                 SIGPWR,
#endif
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
};
// Faults of the program itself: the clean-up and the terminal as above, then
// the signal's own action (a core dump, or the sanitizers' report).
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction FaultActions[sizeof FaultSignals / sizeof FaultSignals[0]];

// The real-time signals end a process by default too.
sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : EndingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void OnEndingSignal(int signal) {
  // Only async-signal-safe calls here: the clean-up hooks promise to be.
  NeverStopForTheTerminal();
  RunSignalCleanup();
  TellTerminal(TerminalEvent::End);
  if (signal == SIGINT) {
    static const char text[] = "^C\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    _exit(255);
  }
  _exit(128 + signal);
}

void OnFaultSignal(int signal, siginfo_t* info, void*) {
  NeverStopForTheTerminal();
  RunSignalCleanup();
  TellTerminal(TerminalEvent::End);
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i) {
    if (FaultSignals[i] == signal) sigaction(signal, &FaultActions[i], nullptr);
  }
  // A fault comes again as the instruction is run again, now to the action
  // before ours; a signal sent from outside is sent again.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

// Ctrl-Z: the terminal gets its own settings back while the process is
// stopped, and the console's mode again once it goes on.  (A stop for
// touching the terminal from the background, SIGTTOU or SIGTTIN, happens
// before the console changes anything, and keeps its own action.)  When the
// process has been told to go on already (the shell's fg came before this
// handler got its turn), it does not stop: nobody would continue it.
void OnStopSignal(int signal) {
  const unsigned continuesBefore = Continues.load();
  TellTerminal(TerminalEvent::Stop);
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  struct sigaction ours;
  sigaction(signal, &standard, &ours);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  if (Continues.load() == continuesBefore) raise(signal);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(signal, &ours, nullptr);
  TellTerminal(TerminalEvent::Continue);
}

// A stop by SIGSTOP has no handler of ours: the mode is set again here.
void OnContinueSignal(int) {
  Continues.fetch_add(1);
  TellTerminal(TerminalEvent::Continue);
}

}  // namespace

void SetExitCleanup(void (*cleanup)()) { Cleanup.store(cleanup); }

void SetSignalCleanup(void (*cleanup)()) { SignalCleanup.store(cleanup); }

void SetTerminalHook(void (*hook)(TerminalEvent)) { Terminal.store(hook); }

void EndProcess(int status) {
  // From here on no signal can cut in between the clean-up and the exit.
  HoldEndingSignals();
  NeverStopForTheTerminal();
  RunCleanup();
  std::fflush(stdout);
  TellTerminal(TerminalEvent::End);
  HostEnd(status);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

void BreakProcess() {
  HostConsoleWrite("^C\n", 3);
  EndProcess(255);
}

void CloseProcess() { EndProcess(255); }

void InstallInterruptHandler() {
  struct sigaction action = {};
  action.sa_handler = OnEndingSignal;
  action.sa_mask = EndingSet();  // one handler at a time: the clean-up runs once
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  for (int signal : EndingSignals) sigaction(signal, &action, nullptr);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaction(signal, &action, nullptr);

  struct sigaction fault = {};
  fault.sa_sigaction = OnFaultSignal;
  fault.sa_flags = SA_SIGINFO;
  fault.sa_mask = action.sa_mask;
  for (size_t i = 0; i < sizeof FaultSignals / sizeof FaultSignals[0]; ++i)
    sigaction(FaultSignals[i], &fault, &FaultActions[i]);

  struct sigaction stop = {};
  stop.sa_handler = OnStopSignal;
  stop.sa_mask = EndingSet();
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
  struct sigaction resume = {};
  resume.sa_handler = OnContinueSignal;
  resume.sa_mask = EndingSet();
  resume.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &resume, nullptr);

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
