// The scripted editor at a terminal, as a person uses it: the program runs
// on a pseudo-terminal as the foreground job of a small job-control shell,
// the test types keys with pauses, and looks at what the screen shows, the
// file made, the exit status, and the terminal's settings before, during a
// stop and after the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "system/Utf8.h"
#include "tests/RunProgram.h"

namespace {

const std::string NamePrompt = "Name of track (8 char max) : ";
const std::string WidthPrompt = "Width in words (15-40) :";
const std::string HeightPrompt = "heigth in pixels (118-480) :";
const std::string LapsPrompt = "Number of lap in a race : ";
const std::string AnglePrompt = "start angle (deg) = ";
const std::string CommentPrompt = "Comment (appear in var-link's screen) : ";

// A key ends the drawing; the clicks serve the marker and start phases.
const std::string EndDrawing =
    "key Enter\n"
    "click 10 10\nclick 20 20\nclick 30 30\nclick 40 40\n"
    "click 50 50\nclick 60 60\nclick 70 70\nclick 80 80\n"
    "click 100 50\n";

// Enter as a terminal sends it (the terminal's ICRNL makes it a line feed).
const std::string Enter = "\r";
const std::string Esc = "\x1b";
const std::string Left = "\x1b[D";

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// One step of typing: wait until the screen shows `after` (searched from
// where the last step's text was found) and the program is reading a line,
// then `pauseMs`, then the bytes.
struct Typed {
  std::string After;
  std::string Bytes;
  int PauseMs = 20;
  int AfterStops = 0;  // and the program has stopped this many times (Ctrl-Z)
  int Signal = 0;      // sent to the program after the bytes, from outside (a kill)
};

// Typing steps that answer the opening questions and then the closing ones.
std::vector<Typed> Answers(const std::string& name, const std::string& closing = "3\r90\rhi\r") {
  std::vector<Typed> steps = {{NamePrompt, name + Enter}, {WidthPrompt, "15" + Enter}, {HeightPrompt, "118" + Enter}};
  if (closing.empty()) return steps;
  std::vector<std::string> replies;
  size_t start = 0;
  for (size_t at; (at = closing.find('\r', start)) != std::string::npos; start = at + 1)
    replies.push_back(closing.substr(start, at + 1 - start));
  const std::string prompts[] = {LapsPrompt, AnglePrompt, CommentPrompt};
  for (size_t i = 0; i < replies.size() && i < 3; ++i) steps.push_back({prompts[i], replies[i]});
  return steps;
}

struct TerminalRun {
  bool Started = false;     // a pseudo-terminal could be had
  int Status = -1;          // exit status, or 128 + signal
  std::string Screen;       // every byte the program wrote to the terminal
  std::string Failure;      // what went wrong in the driver (a step never came)
  bool SettingsKept = false;  // the terminal's settings after the run are those before it
  int Stops = 0;            // times the program stopped (Ctrl-Z)
  bool SettingsWhileStopped = true;  // the terminal had its own settings at every stop
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The job-control shell, in the child: a session of its own on the terminal,
// the program as its foreground job in a process group of its own.  It
// reports on `report`: "stop same|changed" at each stop of the program (and
// continues it a moment later), then "exit N" or "signal N".
[[noreturn]] void Shell(int slave, int report, const termios& before, const std::string& dir,
                        const std::vector<std::string>& argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // nothing outlives a test that was killed
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  const pid_t job = fork();
  if (job == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave, getpid());
    signal(SIGTTOU, SIG_DFL);
    dup2(slave, 0);
    dup2(slave, 1);
    const int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  setpgid(job, job);
  char first[32];
  std::snprintf(first, sizeof first, "job %d\n", static_cast<int>(job));
  if (write(report, first, std::strlen(first)) < 0) _exit(1);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    char line[64];
    if (WIFSTOPPED(status)) {
      termios now{};
      tcgetattr(slave, &now);
      std::snprintf(line, sizeof line, "stop %s\n", SameSettings(now, before) ? "same" : "changed");
      if (write(report, line, std::strlen(line)) < 0) _exit(1);
      usleep(200 * 1000);
      tcsetpgrp(slave, job);
      kill(-job, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) std::snprintf(line, sizeof line, "exit %d\n", WEXITSTATUS(status));
    else std::snprintf(line, sizeof line, "signal %d\n", WTERMSIG(status));
    if (write(report, line, std::strlen(line)) < 0) _exit(1);
    _exit(0);
  }
}

// Runs the scripted editor on a pseudo-terminal in `dir` with `events`,
// typing `steps`; every wait is bounded.
TerminalRun RunAtTerminal(const std::string& dir, const std::string& events, const std::vector<Typed>& steps,
                          int timeoutMs = 30000) {
  TerminalRun run;
  {
    std::ofstream script(dir + "/events.txt", std::ios::binary);
    script << events;
  }
  int master = -1, slave = -1;
  winsize size = {25, 200, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  run.Started = true;
  termios before{};
  tcgetattr(slave, &before);
  int report[2];
  if (pipe(report) != 0) return run;
  const std::vector<std::string> argv = {ScriptedEditor(), dir + "/events.txt"};
  const pid_t shell = fork();
  if (shell == 0) {
    close(master);
    close(report[0]);
    Shell(slave, report[1], before, dir, argv);
  }
  close(report[1]);
  fcntl(master, F_SETFL, O_NONBLOCK);
  fcntl(report[0], F_SETFL, O_NONBLOCK);
  const long deadline = NowMs() + timeoutMs;
  std::string lines;  // the shell's report so far
  auto drain = [&](int waitMs) {
    pollfd fds[2] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}};
    if (poll(fds, 2, waitMs) <= 0) return;
    char buf[4096];
    if (fds[0].revents) {
      const ssize_t got = read(master, buf, sizeof buf);
      if (got > 0) run.Screen.append(buf, static_cast<size_t>(got));
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t got = read(report[0], buf, sizeof buf);
      if (got > 0) lines.append(buf, static_cast<size_t>(got));
    }
  };
  auto stops = [&]() {
    int n = 0;
    for (size_t at = 0; (at = lines.find("stop ", at)) != std::string::npos; at += 5) ++n;
    return n;
  };
  auto reading = [&]() {
    termios now{};
    return tcgetattr(slave, &now) == 0 && !(now.c_lflag & ICANON);
  };
  bool shellDone = false;
  int shellStatus = 0;
  auto done = [&]() {
    if (!shellDone && waitpid(shell, &shellStatus, WNOHANG) == shell) shellDone = true;
    return shellDone;
  };
  size_t searchFrom = 0;
  for (const Typed& step : steps) {
    size_t found = std::string::npos;
    while (NowMs() < deadline && !done()) {
      drain(5);
      if (!step.After.empty() && found == std::string::npos) found = run.Screen.find(step.After, searchFrom);
      if ((step.After.empty() || found != std::string::npos) && stops() >= step.AfterStops && reading()) break;
    }
    if (NowMs() >= deadline || done()) {
      run.Failure = "never ready for the step after \"" + step.After + "\"";
      break;
    }
    if (found != std::string::npos) searchFrom = found + step.After.size();
    for (const long until = NowMs() + step.PauseMs; NowMs() < until;) drain(5);
    for (size_t at = 0; at < step.Bytes.size() && NowMs() < deadline;) {
      const ssize_t put = write(master, step.Bytes.data() + at, step.Bytes.size() - at);
      if (put > 0) at += static_cast<size_t>(put);
      else drain(5);
    }
    const size_t job = lines.find("job ");
    if (step.Signal != 0 && job != std::string::npos) kill(-std::stoi(lines.substr(job + 4)), step.Signal);
  }
  while (!done() && NowMs() < deadline) drain(10);
  if (!done()) {
    run.Failure += " [timeout]";
    const size_t at = lines.find("job ");
    if (at != std::string::npos) kill(-std::stoi(lines.substr(at + 4)), SIGKILL);
    kill(shell, SIGKILL);
    waitpid(shell, &shellStatus, 0);
  }
  for (int quiet = 0; quiet < 3;) {  // what is still on its way to the screen
    const size_t had = run.Screen.size();
    drain(20);
    quiet = run.Screen.size() == had ? quiet + 1 : 0;
  }
  fcntl(report[0], F_SETFL, 0);  // the shell has ended: the rest of its report is there
  char buf[256];
  for (ssize_t got; (got = read(report[0], buf, sizeof buf)) > 0;) lines.append(buf, static_cast<size_t>(got));
  close(report[0]);
  size_t start = 0;
  for (size_t at; (at = lines.find('\n', start)) != std::string::npos; start = at + 1) {
    const std::string line = lines.substr(start, at - start);
    if (line.rfind("stop ", 0) == 0) {
      ++run.Stops;
      if (line != "stop same") run.SettingsWhileStopped = false;
    } else if (line.rfind("exit ", 0) == 0) {
      run.Status = std::stoi(line.substr(5));
    } else if (line.rfind("signal ", 0) == 0) {
      run.Status = 128 + std::stoi(line.substr(7));
    }
  }
  termios after{};
  tcgetattr(slave, &after);
  run.SettingsKept = SameSettings(before, after);
  close(master);
  close(slave);
  return run;
}

// What a terminal shows for `bytes`: printable characters at the cursor,
// Backspace one column back, Return to the first column, Line Feed one row
// down; the program writes no escape sequences, so an ESC shows as "^[".
std::vector<std::string> ScreenLines(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows(1);
  size_t row = 0, column = 0;
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t byte = static_cast<uint8_t>(bytes[at]);
    if (byte == '\n') {
      if (++row == rows.size()) rows.emplace_back();
      ++at;
      continue;
    }
    if (byte == '\r') column = 0;
    if (byte == '\b' && column > 0) --column;
    std::string cell;
    if (byte == 0x1b) cell = "^[";
    else if (byte >= 0x20 && byte != 0x7F) cell = bytes.substr(at, static_cast<size_t>(Utf8Length(byte)));
    at += byte >= 0x20 && byte != 0x7F ? static_cast<size_t>(Utf8Length(byte)) : 1;
    if (cell.empty()) continue;
    if (rows[row].size() <= column) rows[row].resize(column + 1, " ");
    rows[row][column++] = cell;
  }
  std::vector<std::string> lines;
  for (const std::vector<std::string>& cells : rows) {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The screen line that begins with `prompt`, or "(none)".
std::string LineOf(const TerminalRun& run, const std::string& prompt) {
  for (const std::string& line : ScreenLines(run.Screen))
    if (line.rfind(prompt, 0) == 0) return line;
  return "(none)";
}

#define SKIP_WITHOUT_TERMINAL(run) \
  if (!(run).Started) GTEST_SKIP() << "no pseudo-terminal can be opened here"

struct TypingCase {
  const char* Rule;
  std::vector<Typed> NameSteps;  // typed at the name question, Enter included
  std::string File;              // the file the run makes
  std::string Shown;             // the name question's line as the screen shows it at the end
};

TEST(TerminalConsole, WhatTheScreenShowsIsWhatTheLineStores) {
  const TypingCase cases[] = {
      {"a lone Esc clears the line on the screen too, and the word after it stays whole",
       {{NamePrompt, "N"}, {"", Esc, 300}, {"", "OVAL", 300}, {"", Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"Esc then a word beginning with [ loses nothing either",
       {{NamePrompt, "AB"}, {"", Esc, 300}, {"", "[CD", 300}, {"", Enter}}, "[CD.92s", NamePrompt + "[CD"},
      {"a cursor key inside an answer is neither stored nor echoed",
       {{NamePrompt, "OV"}, {"", Left, 100}, {"", "AL" + Enter, 100}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"function keys of both forms are dropped whole",
       {{NamePrompt, "O\x1bOP" "V\x1b[15~" "AL\x1b[1;5C" + Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"Backspace as DEL or as BS rubs out one whole character",
       {{NamePrompt, "OVAX\x7fL"}, {"", "\b\x7f" "AL" + Enter, 100}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"a two-byte character is echoed and rubbed out as one",
       {{NamePrompt, "caf\xC3\xA9"}, {"", "\x7f" "e" + Enter, 100}}, "cafe.92s", NamePrompt + "cafe"},
      {"Ctrl-D inside a line is ignored",
       {{NamePrompt, "OV\x04" "AL" + Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"other control characters are neither stored nor echoed",
       {{NamePrompt, "O\tV\x01" "A\x0b" "L" + Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
  };
  for (const TypingCase& c : cases) {
    const std::string dir = FreshDir();
    std::vector<Typed> steps = c.NameSteps;
    const std::vector<Typed> rest = Answers("");
    steps.insert(steps.end(), rest.begin() + 1, rest.end());
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps);
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Failure, "") << c.Rule;
    EXPECT_EQ(run.Status, 0) << c.Rule << "\n" << run.Screen;
    EXPECT_TRUE(FileExists(dir + "/" + c.File)) << c.Rule << ": " << ListDir(dir).size() << " entries";
    EXPECT_EQ(LineOf(run, NamePrompt), c.Shown) << c.Rule;
    EXPECT_EQ(run.Screen.find('\x1b'), std::string::npos) << c.Rule;
    EXPECT_TRUE(run.SettingsKept) << c.Rule;
  }
}

TEST(TerminalConsole, TheCharactersAfterThe126thAreNeitherStoredNorEchoed) {
  const std::string dir = FreshDir();
  const std::string typed = std::string(100, 'a') + std::string(30, 'b');  // 130 characters
  const TerminalRun run = RunAtTerminal(dir, EndDrawing, Answers("OVAL", "3\r90\r" + typed + "\r"));
  SKIP_WITHOUT_TERMINAL(run);
  EXPECT_EQ(run.Failure, "");
  ASSERT_EQ(run.Status, 0) << run.Screen;
  const std::string stored = std::string(100, 'a') + std::string(26, 'b');
  EXPECT_EQ(LineOf(run, CommentPrompt), CommentPrompt + stored);
  const std::string file = ReadFileBytes(dir + "/OVAL.92s");
  ASSERT_GT(file.size(), stored.size() + 4);
  // ... 00, the comment, 00, 2D, then the two checksum bytes.
  EXPECT_EQ(file.substr(file.size() - 2 - 2 - stored.size() - 1, stored.size() + 3),
            std::string(1, '\0') + stored + std::string("\0\x2D", 2));
  EXPECT_TRUE(run.SettingsKept);
}

TEST(TerminalConsole, CtrlCWritesOneCaretCAndEndsWith255WithTheSettingsBack) {
  struct Case {
    const char* Where;
    std::vector<Typed> Steps;
    std::string Line;  // the question's line at the end
  };
  const Case cases[] = {
      {"inside the name", {{NamePrompt, "OV"}, {"", "\x03", 100}}, NamePrompt + "OV^C"},
      {"at the width", {{NamePrompt, "OVAL" + Enter}, {WidthPrompt, "\x03"}}, WidthPrompt + "^C"},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, c.Steps);
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Status, 255) << c.Where << "\n" << run.Screen;
    EXPECT_EQ(LineOf(run, c.Line.substr(0, 10)), c.Line) << c.Where;
    size_t count = 0;
    for (size_t at = 0; (at = run.Screen.find("^C", at)) != std::string::npos; at += 2) ++count;
    EXPECT_EQ(count, 1u) << c.Where << ": " << run.Screen;
    EXPECT_NE(run.Screen.find("^C\r\n"), std::string::npos) << c.Where;
    EXPECT_TRUE(run.SettingsKept) << c.Where;
    EXPECT_EQ(ListDir(dir), std::vector<std::string>({"events.txt", "stderr.txt"})) << c.Where;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;  // the sanitizers report a fault and end the run their own way
#else
constexpr bool Sanitized = false;
#endif

TEST(TerminalConsole, EveryEndGivesTheTerminalItsSettingsBack) {
  struct Case {
    const char* End;
    std::vector<Typed> Steps;
    int Status;  // -1: any but 0
  };
  const Case cases[] = {
      {"SIGTERM while a line is read", {{NamePrompt, "OV", 20, 0, SIGTERM}}, 128 + SIGTERM},
      {"SIGHUP while a line is read", {{NamePrompt, "OV", 20, 0, SIGHUP}}, 128 + SIGHUP},
      {"SIGUSR1 while a line is read", {{NamePrompt, "OV", 20, 0, SIGUSR1}}, 128 + SIGUSR1},
      {"a real-time signal while a line is read", {{NamePrompt, "OV", 20, 0, SIGRTMIN + 1}}, 128 + SIGRTMIN + 1},
      {"a fault (SIGSEGV) while a line is read", {{NamePrompt, "OV", 20, 0, SIGSEGV}}, Sanitized ? -1 : 128 + SIGSEGV},
      {"an abort while a line is read", {{NamePrompt, "OV", 20, 0, SIGABRT}}, Sanitized ? -1 : 128 + SIGABRT},
      {"Ctrl-D on an empty line is the end of input", {{NamePrompt, "\x04"}}, 100},
      {"Ctrl-D on a line emptied by Esc too", {{NamePrompt, "AB"}, {"", Esc, 300}, {"", "\x04", 300}}, 100},
      {"a reply that is no number", {{NamePrompt, "OVAL" + Enter}, {WidthPrompt, "abc" + Enter}}, 106},
      {"Ctrl-\\ (SIGQUIT)", {{NamePrompt, "OV\x1c"}}, 128 + SIGQUIT},
      {"a normal end", Answers("OVAL"), 0},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, c.Steps);
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Failure, "") << c.End;
    if (c.Status >= 0) EXPECT_EQ(run.Status, c.Status) << c.End << "\n" << run.Screen;
    else EXPECT_GT(run.Status, 0) << c.End;
    EXPECT_TRUE(run.SettingsKept) << c.End;
  }
}

TEST(TerminalConsole, CtrlZGivesTheTerminalBackAndTheModeIsSetAgainOnResume) {
  const std::string dir = FreshDir();
  std::vector<Typed> steps = {{NamePrompt, "OV"}, {"", "\x1a", 100}, {"", "AL" + Enter, 100, 1}};
  const std::vector<Typed> rest = Answers("");
  steps.insert(steps.end(), rest.begin() + 1, rest.end());
  // The step after Ctrl-Z waits until the program reads in its own mode
  // again, which it does only once it has set that mode after the resume.
  const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps);
  SKIP_WITHOUT_TERMINAL(run);
  EXPECT_EQ(run.Failure, "");
  EXPECT_EQ(run.Stops, 1);
  EXPECT_TRUE(run.SettingsWhileStopped);
  EXPECT_EQ(run.Status, 0) << run.Screen;
  EXPECT_TRUE(FileExists(dir + "/OVAL.92s"));
  EXPECT_TRUE(run.SettingsKept);
}

// A key sequence longer than the console keeps of one (ESC [ and twenty
// digits) is dropped up to its final byte all the same, and what follows it
// is read as typed; a byte that cannot belong to it ends it and is read as
// itself, an Enter included, which ends the line.
TEST(TerminalConsole, SequencesLongerThanTheConsoleKeepsEndWhereTheyEnd) {
  const std::string digits(20, '7');
  const TypingCase cases[] = {
      {"twenty digits and ~, then a word",
       {{NamePrompt, Esc + "[" + digits + "~OVAL" + Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"sixteen bytes with the ~, then a word",
       {{NamePrompt, Esc + "[" + std::string(14, '7') + "~OVAL" + Enter}}, "OVAL.92s", NamePrompt + "OVAL"},
      {"an Enter inside the sequence ends the line",
       {{NamePrompt, "OV" + Esc + "[" + digits + Enter}}, "OV.92s", NamePrompt + "OV"},
      {"a character of two bytes inside it is kept",
       {{NamePrompt, Esc + "[" + digits + "\xC3\xA9t\xC3\xA9" + Enter}}, "\xC3\xA9t\xC3\xA9.92s",
       NamePrompt + "\xC3\xA9t\xC3\xA9"},
  };
  for (const TypingCase& c : cases) {
    const std::string dir = FreshDir();
    std::vector<Typed> steps = c.NameSteps;
    const std::vector<Typed> rest = Answers("");
    steps.insert(steps.end(), rest.begin() + 1, rest.end());
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps);
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Failure, "") << c.Rule;
    EXPECT_EQ(run.Status, 0) << c.Rule << "\n" << run.Screen;
    std::vector<std::string> files = {c.File, "events.txt", "stderr.txt"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(ListDir(dir), files) << c.Rule;
    EXPECT_EQ(LineOf(run, NamePrompt), c.Shown) << c.Rule;
    EXPECT_EQ(LineOf(run, WidthPrompt), WidthPrompt + "15") << c.Rule << ": the next answer as typed";
  }
}

}  // namespace
