// How the process ends: normally, after a run-time error, after Ctrl-Break,
// or when the window is closed.  One place, so every end runs the same
// clean-up and the host can take its leave (screenshot, window).
#pragma once
#include <cstdint>

// A function run once at any end of the process, the interrupt key included.
// It must be safe in a signal handler (unlink, close).  One slot; null clears it.
void SetExitCleanup(void (*cleanup)());
// A second function, run only when a signal ends the process (an orderly
// end through EndProcess leaves what it guards to the host's HostEnd): the
// recorder's files, put in place at an orderly end and dropped at a signal.
// The same rules as SetExitCleanup.
void SetSignalCleanup(void (*cleanup)());
[[noreturn]] void EndProcess(int status);
// What happens to the process that the console's terminal must follow.
enum class TerminalEvent : uint8_t {
  End,       // the process ends: the terminal's own settings, for good
  Stop,      // Ctrl-Z: the terminal's own settings while the process is stopped
  Continue,  // the process goes on after a stop: the console's mode again
};
// The console's hook for those events, run by EndProcess and by the signal
// handlers, so it must be async-signal-safe (tcsetattr).  One slot; null
// clears it.
void SetTerminalHook(void (*hook)(TerminalEvent));
// Ctrl-Break: "^C" and a line break, exit status 255.
[[noreturn]] void BreakProcess();
// The window's close button: exit status 255, nothing written.
[[noreturn]] void CloseProcess();
// The terminal's interrupt key (SIGINT) ends the run as Ctrl-Break does;
// a closed terminal, a kill or a closed output (SIGHUP, SIGTERM, SIGQUIT,
// SIGPIPE) and the other signals that end a process by default end it with
// 128 + the signal's number.  Each runs the clean-up and the terminal hook;
// so does a fault (SIGSEGV, SIGABRT ...) before its own action.  Ctrl-Z
// (SIGTSTP) tells the terminal hook of the stop and of the continue.  A
// file-size limit makes writes fail instead of ending the run.
void InstallInterruptHandler();
// Holds those signals back while a step and its record for the clean-up
// must happen together (creating a file and noting its name), then lets
// them through again.
void HoldEndingSignals();
void ReleaseEndingSignals();
