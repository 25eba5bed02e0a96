// How the process ends: normally, after a run-time error, after Ctrl-Break,
// or when the window is closed.  One place, so every end runs the same
// clean-up and the host can take its leave (screenshot, window).
#pragma once

// A function run once at any end of the process, the interrupt key included.
// It must be safe in a signal handler (unlink, close).  One slot; null clears it.
void SetExitCleanup(void (*cleanup)());
[[noreturn]] void EndProcess(int status);
// Ctrl-Break: "^C" and a line break, exit status 255.
[[noreturn]] void BreakProcess();
// The window's close button: exit status 255, nothing written.
[[noreturn]] void CloseProcess();
// The terminal's interrupt key (SIGINT) ends the run as Ctrl-Break does.
void InstallInterruptHandler();
