// Runs one of the project's programs as a user would: in a working folder of
// its own, with the given standard input, capturing what it writes and how
// it ends.
#pragma once
#include <string>
#include <vector>

struct RunResult {
  int Status = -1;        // exit status, or 128 + signal
  std::string Out;        // standard output
  std::string Err;        // standard error
};

struct RunOptions {
  std::string Stdin;                    // fed to standard input, then closed
  bool KeepStdinOpen = false;           // leave standard input open after Stdin (a user still to type)
  std::vector<size_t> StdinSplits;      // offsets in Stdin, ascending: each piece is written on its own,
  int SplitPauseMs = 30;                // this long after the piece before it, so that reads split there
  std::string WorkDir;                  // empty: a fresh temporary folder (see FreshDir)
  std::vector<std::string> Env;         // NAME=value added to the environment
  std::vector<std::string> Unset;       // names removed from the environment
  long FileSizeLimit = -1;              // RLIMIT_FSIZE for the child, bytes; -1 none
  int InterruptAfterMs = -1;            // send SIGINT after this long; -1 never
  std::string InterruptOnText;          // send SIGINT once stdout contains this text
  int InterruptSignal = 2;              // the signal those send (SIGINT)
  int TimeoutSeconds = 60;              // killed after this long
};

// A new empty folder under the system's temporary folder.
std::string FreshDir();

// The milliseconds of a monotonic clock, for the tests' bounded waits.
long NowMs();

// Runs `argv` (argv[0] a path) with `options`.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options);
// The scripted editor with a script written to `dir`/events.txt.
RunResult RunScripted(const std::string& dir, const std::string& events, const std::string& input,
                      const std::vector<std::string>& extraArgs = {});
// Paths of the built programs.
std::string ScriptedEditor();
std::string WindowEditor();
std::string Inspector();
// The inspector with `args`, in `dir`.
RunResult Inspect(const std::string& dir, const std::vector<std::string>& args);
// Whole file as bytes; empty when missing.
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListDir(const std::string& dir);
