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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "system/Utf8.h"
#include "tests/Dialogue.h"
#include "tests/RunProgram.h"
#include "tests/Terminal.h"

namespace {

// Enter as a terminal sends it (the terminal's ICRNL makes it a line feed).
const std::string Enter = "\r";
const std::string Esc = "\x1b";
const std::string Left = "\x1b[D";

// One step of typing: wait until the screen shows `after` (searched from
// where the last step's text was found) and the program is reading a line,
// then `pauseMs`, then the bytes.
struct Typed {
  std::string After;
  std::string Bytes;
  int PauseMs = 20;
  int AfterStops = 0;  // and the program has stopped this many times (Ctrl-Z)
  int Signal = 0;      // sent to the program after the bytes, from outside (a kill)
  int Columns = 0;     // the terminal takes this width before the bytes (SIGWINCH); 0: as it is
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
  TakeTerminal(slave);
  const pid_t job = fork();
  if (job == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(slave, getpid());
    signal(SIGTTOU, SIG_DFL);
    StandardStreamsTo(slave, (dir + "/stderr.txt").c_str());
    RunIn(dir, argv);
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
                          int timeoutMs = 30000, unsigned short columns = 200,
                          const std::vector<std::string>& extraArgs = {}) {
  TerminalRun run;
  {
    std::ofstream script(dir + "/events.txt", std::ios::binary);
    script << events;
  }
  PseudoTerminal terminal;
  if (!OpenPseudoTerminal(terminal, columns)) return run;
  const int master = terminal.Master, slave = terminal.Slave;
  run.Started = true;
  termios before{};
  tcgetattr(slave, &before);
  int report[2];
  if (pipe(report) != 0) return run;
  std::vector<std::string> argv = {ScriptedEditor(), dir + "/events.txt"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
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
    if (step.Columns > 0) {
      const winsize resized = {25, static_cast<unsigned short>(step.Columns), 0, 0};
      ioctl(master, TIOCSWINSZ, &resized);  // the terminal sends SIGWINCH to the program
      for (const long until = NowMs() + 50; NowMs() < until;) drain(5);
    }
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

// ---- A terminal of a given width, for what the screen shows across rows.
//
// The model keeps what a VT100-like terminal keeps: rows of cells, the
// cursor and its pending wrap (a character written in the last column
// leaves the cursor there; the next one begins the next row, and Backspace
// then moves to the column before the last).  It knows the controls a
// console or a shell writes: CR, LF, BS, and ESC [ n A (up), n C (right), J
// (clear to the end of the screen), K (clear to the end of the row); other
// escape sequences are skipped.  Widths: combining and zero-width characters
// join the cell before, East Asian wide ones take two cells.
int ModelColumns(uint32_t point) {
  if ((point >= 0x0300 && point <= 0x036F) || (point >= 0x200B && point <= 0x200F)) return 0;
  if ((point >= 0x3000 && point <= 0x9FFF) || (point >= 0x20000 && point <= 0x2FFFD)) return 2;
  return 1;
}

struct TerminalModel {
  explicit TerminalModel(int width) : Width(width) {}
  int Width;
  std::vector<std::vector<std::string>> Rows{{}};  // "" stands for the right half of a wide character
  int Row = 0;
  int Column = 0;
  bool Pending = false;

  std::string& Cell(int row, int column) {
    while (static_cast<int>(Rows.size()) <= row) Rows.emplace_back();
    std::vector<std::string>& cells = Rows[static_cast<size_t>(row)];
    if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<size_t>(column) + 1, " ");
    return cells[static_cast<size_t>(column)];
  }
  // A wide character loses both halves when either is written over.
  void Clear(int row, int column) {
    std::string& cell = Cell(row, column);
    if (cell.empty() && column > 0) Cell(row, column - 1) = " ";
    if (column + 1 < Width && static_cast<int>(Rows[static_cast<size_t>(row)].size()) > column + 1 &&
        Cell(row, column + 1).empty())
      Cell(row, column + 1) = " ";
    Cell(row, column) = " ";
  }
  void Put(const std::string& character, uint32_t point) {
    const int columns = ModelColumns(point);
    if (columns == 0) {
      const int at = Pending ? Column : Column - 1;
      if (at >= 0) Cell(Row, at) += character;
      return;
    }
    if (Pending || Column + columns > Width) {
      ++Row;
      Column = 0;
      Pending = false;
    }
    Clear(Row, Column);
    Cell(Row, Column) = character;
    if (columns == 2) {
      Clear(Row, Column + 1);
      Cell(Row, Column + 1) = "";
    }
    Column += columns;
    if (Column >= Width) {
      Column = Width - 1;
      Pending = true;
    }
  }
  void Write(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const uint8_t byte = static_cast<uint8_t>(bytes[at]);
      if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        size_t end = at + 2;
        while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) < 0x40) ++end;
        if (end == bytes.size()) break;
        const std::string parameter = bytes.substr(at + 2, end - at - 2);
        const int n = parameter.empty() || parameter[0] == '?' ? 1 : std::max(1, std::atoi(parameter.c_str()));
        switch (bytes[end]) {
          case 'A': Row = std::max(0, Row - n); Pending = false; break;
          case 'C': Column = std::min(Width - 1, Column + n); Pending = false; break;
          case 'J':
            Rows.resize(static_cast<size_t>(Row) + 1);
            if (static_cast<int>(Rows[static_cast<size_t>(Row)].size()) > Column)
              Rows[static_cast<size_t>(Row)].resize(static_cast<size_t>(Column));
            break;
          case 'K':
            Cell(Row, 0);
            if (static_cast<int>(Rows[static_cast<size_t>(Row)].size()) > Column)
              Rows[static_cast<size_t>(Row)].resize(static_cast<size_t>(Column));
            break;
          default: break;
        }
        at = end + 1;
        continue;
      }
      if (byte == '\r') { Column = 0; Pending = false; ++at; continue; }
      if (byte == '\n') { ++Row; Pending = false; Cell(Row, 0); ++at; continue; }
      if (byte == '\b') { Pending = false; if (Column > 0) --Column; ++at; continue; }
      if (byte < 0x20 || byte == 0x7F) { ++at; continue; }
      const int length = Utf8Length(byte);
      const int32_t point = Utf8Decode(reinterpret_cast<const uint8_t*>(bytes.data() + at), length);
      Put(bytes.substr(at, static_cast<size_t>(length)), point < 0 ? '?' : static_cast<uint32_t>(point));
      at += static_cast<size_t>(length);
    }
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::vector<std::string>& cells : Rows) {
      std::string line;
      for (const std::string& cell : cells) line += cell;
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

// The rows the screen shows for a run on a terminal `width` columns wide.
std::vector<std::string> ScreenRows(const std::string& bytes, int width) {
  TerminalModel model(width);
  model.Write(bytes);
  return model.Lines();
}

// The rows from the last one that begins with `prompt` to the next that
// begins with `next` (or the end), that one left out, with the empty rows
// at the end dropped.
std::vector<std::string> RowsFrom(const std::vector<std::string>& rows, const std::string& prompt,
                                  const std::string& next = "\x01") {
  size_t first = rows.size();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].rfind(prompt, 0) == 0) first = i;
  std::vector<std::string> out;
  for (size_t i = first; i < rows.size(); ++i) {
    if (i > first && rows[i].rfind(next, 0) == 0) break;
    out.push_back(rows[i]);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string Repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// The comment as the file holds it: between the 00 after the area and the 00 2D.
std::string StoredComment(const std::string& file) {
  if (file.size() < 6) return "(no file)";
  const size_t end = file.size() - 4;  // 00 2D, then the checksum
  const size_t start = file.rfind('\0', end - 1);
  return start == std::string::npos ? "(none)" : file.substr(start + 1, end - start - 1);
}

TEST(TerminalConsole, RubOutAcrossAWrappedLineLeavesTheScreenAsTheLineStores) {
  struct Case {
    const char* Rule;
    std::vector<Typed> Typing;  // at the comment question, Enter included
    std::vector<std::string> Rows;  // the comment question's rows at the end
    int ColumnsAtStart = 80;
  };
  const std::string bs = "\x7f";
  const Case cases[] = {
      {"Backspace back over the wrap moves up a row", {{CommentPrompt, Repeat("A", 50)}, {"", Repeat(bs, 15) + Enter, 100}},
       {CommentPrompt + Repeat("A", 35)}},
      {"Esc clears every row the answer took", {{CommentPrompt, Repeat("D", 126)}, {"", Esc, 300}, {"", "ok" + Enter, 300}},
       {CommentPrompt + "ok"}},
      {"Backspace after a character that filled the last column rubs out that one",
       {{CommentPrompt, Repeat("A", 40)}, {"", bs, 100}, {"", "Z" + Enter, 100}}, {CommentPrompt + Repeat("A", 39) + "Z"}},
      {"the width is read again when the terminal changes its size",
       {{CommentPrompt, Repeat("A", 50), 20, 0, 0, 80}, {"", Repeat(bs, 15) + Enter, 100}}, {CommentPrompt + Repeat("A", 35)},
       200},
  };
  for (const Case& c : cases) {
    const std::string dir = FreshDir();
    std::vector<Typed> steps = Answers("OVAL", "3\r90\r");
    steps.insert(steps.end(), c.Typing.begin(), c.Typing.end());
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps, 30000, static_cast<unsigned short>(c.ColumnsAtStart));
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Failure, "") << c.Rule;
    ASSERT_EQ(run.Status, 0) << c.Rule;
    const std::vector<std::string> rows = RowsFrom(ScreenRows(run.Screen, 80), CommentPrompt);
    EXPECT_EQ(rows, c.Rows) << c.Rule;
    EXPECT_EQ(CommentPrompt + StoredComment(ReadFileBytes(dir + "/OVAL.92s")), c.Rows.back()) << c.Rule;
  }
}

TEST(TerminalConsole, TheEchoShowsWhatTheCalculatorStoresAndRubsOutTheColumnsItTook) {
  const std::string bs = "\x7f";
  const TypingCase cases[] = {
      {"a character outside the calculator's set is echoed as the ? it becomes",
       {{NamePrompt, "a\xC3\xB1" "b\xE2\x82\xAC" "c\xE4\xB8\xAD" "d\xCE\xB1" "e" + Enter}},
       "a\xC3\xB1" "b\xE2\x82\xAC" "c\xE4\xB8\xAD" "d\xCE\xB1.92s", NamePrompt + "a\xC3\xB1" "b?c?d\xCE\xB1" "e"},
      {"a combining accent shows as the ? it is stored as", {{NamePrompt, "e\xCC\x81" + Enter}}, "e\xCC\x81.92s",
       NamePrompt + "e?"},
      {"Backspace after a combining accent rubs out what it showed", {{NamePrompt, "ab\xCC\x81"}, {"", bs + Enter, 100}},
       "ab.92s", NamePrompt + "ab"},
      {"Backspace after a zero-width space rubs out what it showed",
       {{NamePrompt, "x\xE2\x80\x8B"}, {"", bs + Enter, 100}}, "x.92s", NamePrompt + "x"},
      {"a double-width character of the calculator's set is rubbed out whole",
       {{NamePrompt, "a\xF0\xAD\x92\x8A"}, {"", bs, 100}, {"", "Z" + Enter, 100}}, "aZ.92s", NamePrompt + "aZ"},
  };
  for (const TypingCase& c : cases) {
    const std::string dir = FreshDir();
    std::vector<Typed> steps = c.NameSteps;
    const std::vector<Typed> rest = Answers("");
    steps.insert(steps.end(), rest.begin() + 1, rest.end());
    const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps, 30000, 80);
    SKIP_WITHOUT_TERMINAL(run);
    EXPECT_EQ(run.Failure, "") << c.Rule;
    EXPECT_EQ(run.Status, 0) << c.Rule;
    EXPECT_TRUE(FileExists(dir + "/" + c.File)) << c.Rule;
    EXPECT_EQ(RowsFrom(ScreenRows(run.Screen, 80), NamePrompt, WidthPrompt),
              std::vector<std::string>({c.Shown}))
        << c.Rule;
  }
}

TEST(TerminalConsole, ARecordHoldsWhatTheLineReceivedSoTheReplayMakesTheSameFile) {
  // The rest of a two-byte character comes after the wait for it ran out:
  // the line stores "A??B", and so must the record.
  const std::string dir = FreshDir();
  std::vector<Typed> steps = {{NamePrompt, "A\xC3"}, {"", "\xA9" "B" + Enter, 200}};
  const std::vector<Typed> rest = Answers("");
  steps.insert(steps.end(), rest.begin() + 1, rest.end());
  const TerminalRun run = RunAtTerminal(dir, EndDrawing, steps, 30000, 200, {"--record", dir + "/rec"});
  SKIP_WITHOUT_TERMINAL(run);
  ASSERT_EQ(run.Status, 0) << run.Screen;
  const std::string made = ReadFileBytes(dir + "/A??B.92s");
  ASSERT_FALSE(made.empty()) << ListDir(dir).size();
  const std::string again = FreshDir();
  RunOptions options;
  options.Stdin = ReadFileBytes(dir + "/rec.answers");
  options.WorkDir = again;
  const RunResult replay = RunProgram({ScriptedEditor(), dir + "/rec.events"}, options);
  EXPECT_EQ(replay.Status, 0) << replay.Err;
  EXPECT_EQ(ReadFileBytes(again + "/A??B.92s"), made) << "replay made: " << ListDir(again).size() << " entries";
}

// ---- A real shell's job control: an interactive bash on a pseudo-terminal
// of its own, commands typed into it as a user types them.  Every wait is
// bounded; at the end every process of the session is killed, so a job left
// stopped for ever fails the test instead of hanging it.
struct ShellSession {
  int Master = -1;
  int Slave = -1;
  pid_t Bash = -1;
  std::string Screen;

  bool Start(const std::string& dir) {
    if (access("/bin/bash", X_OK) != 0) return false;
    PseudoTerminal terminal;
    if (!OpenPseudoTerminal(terminal, 200)) return false;
    Master = terminal.Master;
    Slave = terminal.Slave;
    Bash = fork();
    if (Bash == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      TakeTerminal(Slave);
      StandardStreamsTo(Slave);
      setenv("PS1", "$ ", 1);
      setenv("TERM", "dumb", 1);
      setenv("HISTFILE", "/dev/null", 1);
      setenv("INPUTRC", "/dev/null", 1);
      RunIn(dir, {"/bin/bash", "--norc", "--noprofile", "-i"});
    }
    fcntl(Master, F_SETFL, O_NONBLOCK);
    return WaitFor("$ ", 0, 5000) != std::string::npos;
  }
  ~ShellSession() {
    if (Bash > 0) {
      // The whole session: bash and any job it left behind.
      for (const std::string& entry : ListDir("/proc")) {
        if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(entry));
        if (getsid(pid) == Bash) kill(pid, SIGKILL);
      }
      kill(Bash, SIGKILL);
      waitpid(Bash, nullptr, 0);
    }
    if (Master >= 0) close(Master);
    if (Slave >= 0) close(Slave);
  }
  void Drain(int waitMs) {
    pollfd fd = {Master, POLLIN, 0};
    if (poll(&fd, 1, waitMs) <= 0) return;
    char buf[4096];
    const ssize_t got = read(Master, buf, sizeof buf);
    if (got > 0) Screen.append(buf, static_cast<size_t>(got));
  }
  // Where `text` shows from `from` on, waiting at most `timeoutMs`; npos when it never does.
  size_t WaitFor(const std::string& text, size_t from, int timeoutMs) {
    for (const long until = NowMs() + timeoutMs;;) {
      const size_t at = Screen.find(text, from);
      if (at != std::string::npos || NowMs() >= until) return at;
      Drain(5);
    }
  }
  // The number after `label` (a word the commands echo), shown from `from` on; -1 when none comes.
  long NumberAfter(const std::string& label, size_t from, int timeoutMs) {
    for (const long until = NowMs() + timeoutMs;;) {
      for (size_t at = from; (at = Screen.find(label, at)) != std::string::npos; ++at) {
        const size_t digits = at + label.size();
        size_t end = digits;
        while (end < Screen.size() && Screen[end] >= '0' && Screen[end] <= '9') ++end;
        if (end > digits && end < Screen.size()) return std::stol(Screen.substr(digits, end - digits));
      }
      if (NowMs() >= until) return -1;
      Drain(5);
    }
  }
  // A job of the shell holds the terminal and reads it in the console's own
  // mode (no line editing): the editor waits for keys.
  bool WaitJobReading(int timeoutMs) {
    for (const long until = NowMs() + timeoutMs; NowMs() < until;) {
      pid_t foreground = 0;
      termios now{};
      if (ioctl(Master, TIOCGPGRP, &foreground) == 0 && foreground != Bash && tcgetattr(Slave, &now) == 0 &&
          !(now.c_lflag & ICANON))
        return true;
      Drain(5);
    }
    return false;
  }
  void Type(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t put = write(Master, bytes.data() + at, bytes.size() - at);
      if (put > 0) at += static_cast<size_t>(put);
      else Drain(5);
    }
  }
};

// The state letter of process `pid` in /proc (T: stopped), or '?'.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const size_t at = stat.rfind(')');
  return at == std::string::npos || at + 2 >= stat.size() ? '?' : stat[at + 2];
}

bool WaitStopped(pid_t pid, ShellSession& shell, int timeoutMs) {
  for (const long until = NowMs() + timeoutMs; NowMs() < until; shell.Drain(5))
    if (ProcessState(pid) == 'T') return true;
  return false;
}

// The process has ended (its status is the shell's to collect).
bool WaitEnded(pid_t pid, ShellSession& shell, int timeoutMs) {
  for (const long until = NowMs() + timeoutMs; NowMs() < until; shell.Drain(5)) {
    const char state = ProcessState(pid);
    if (state == '?' || state == 'Z') return true;
  }
  return false;
}

// Kills the job with `kill` (the shell's kill command and its arguments),
// waits until it has ended, and returns the exit status the shell reports
// for it ("[1]+  Exit 143  ..."), as a user sees it at the next prompt; -1
// when the job never ends.  The shell's own wait is no witness here: until
// it has taken note of the end it answers with the stop it knew of, and a
// job started in the foreground it forgets once reported.  Under heavy load
// bash now and then reaps a killed stopped job and still lists it as
// stopped, never reporting its exit (the process is gone): then
// ShellLostTheJob, and the case is run again in a fresh shell.
constexpr long ShellLostTheJob = -2;
long KillJob(ShellSession& shell, pid_t job, const std::string& kill) {
  const size_t killed = shell.Screen.size();
  shell.Type("kill " + kill + "\r");
  if (!WaitEnded(job, shell, 5000)) return -1;  // still there: stopped for ever
  for (const long until = NowMs() + 5000; NowMs() < until;) {
    const long status = shell.NumberAfter("Exit ", killed, 100);
    if (status >= 0) return status;
    shell.Type("\r");
  }
  return ShellLostTheJob;
}

// Answers the editor's questions one after the other, each once it shows
// and the editor reads: the name (unless it is empty: answered already),
// then the rest.
void AnswerQuestions(ShellSession& shell, size_t from, const std::string& name) {
  const std::pair<std::string, std::string> replies[] = {{NamePrompt, name}, {WidthPrompt, "15"},
                                                         {HeightPrompt, "118"}, {LapsPrompt, "3"},
                                                         {AnglePrompt, "90"}, {CommentPrompt, "hi"}};
  for (const auto& [prompt, reply] : replies) {
    if (reply.empty()) continue;
    const size_t at = shell.WaitFor(prompt, from, 5000);
    if (at == std::string::npos || !shell.WaitJobReading(5000)) return;
    from = at + 1;
    shell.Type(reply + Enter);
  }
}

#define SKIP_WITHOUT_SHELL(started) \
  if (!(started)) GTEST_SKIP() << "no bash or no pseudo-terminal here"

TEST(TerminalConsole, ABackgroundJobEndsOnEachEndingSignalWithItsStatus) {
  // The job stops as soon as it wants the terminal (SIGTTOU), as any
  // program does; a kill must end it from there, not leave it stopped.
  const struct {
    const char* Kill;
    int Status;
  } cases[] = {{"-TERM %1", 128 + SIGTERM}, {"-HUP %1", 128 + SIGHUP},
               {"-INT %1; kill -CONT %1", 255}};  // the shell continues a stopped job after TERM and HUP only
  for (const auto& c : cases) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const std::string dir = FreshDir();
      std::ofstream(dir + "/events.txt") << EndDrawing;
      ShellSession shell;
      SKIP_WITHOUT_SHELL(shell.Start(dir));
      size_t from = shell.Screen.size();
      shell.Type("'" + ScriptedEditor() + "' events.txt 2>err.txt & echo \"job $!\"\r");
      const long job = shell.NumberAfter("job ", from, 5000);
      ASSERT_GT(job, 0) << c.Kill << "\n" << shell.Screen;
      EXPECT_TRUE(WaitStopped(static_cast<pid_t>(job), shell, 5000)) << c.Kill;
      from = shell.Screen.size();
      const long status = KillJob(shell, static_cast<pid_t>(job), c.Kill);
      if (status == ShellLostTheJob && attempt < 2) continue;
      EXPECT_EQ(status, c.Status) << c.Kill << "\n" << shell.Screen.substr(from);
      break;
    }
  }
}

// Runs the editor in the foreground of `shell`, types `typed` at the name
// question and stops the editor with Ctrl-Z.
void RunTheEditorAndStopIt(ShellSession& shell, const std::string& typed) {
  const size_t from = shell.Screen.size();
  shell.Type("'" + ScriptedEditor() + "' events.txt 2>err.txt\r");
  ASSERT_NE(shell.WaitFor(NamePrompt, from, 5000), std::string::npos) << shell.Screen;
  ASSERT_TRUE(shell.WaitJobReading(5000));
  shell.Type(typed);
  // Ctrl-Z throws away the input not yet read: it comes once `typed` has been.
  ASSERT_NE(shell.WaitFor(NamePrompt + typed, from, 5000), std::string::npos);
  shell.Type("\x1a");
  ASSERT_NE(shell.WaitFor("Stopped", from, 5000), std::string::npos) << shell.Screen;
}

void StopSendToTheBackgroundAndKill(long& status, std::string& screen) {
  const std::string dir = FreshDir();
  std::ofstream(dir + "/events.txt") << EndDrawing;
  ShellSession shell;
  SKIP_WITHOUT_SHELL(shell.Start(dir));
  RunTheEditorAndStopIt(shell, "OV");
  if (::testing::Test::HasFatalFailure()) return;
  const size_t from = shell.Screen.size();
  shell.Type("bg; echo \"job $(jobs -p %1)\"\r");
  const long job = shell.NumberAfter("job ", from, 5000);
  ASSERT_GT(job, 0) << shell.Screen.substr(from);
  status = KillJob(shell, static_cast<pid_t>(job), "%1");
  screen = shell.Screen.substr(from);
}

TEST(TerminalConsole, AJobStoppedAndSentToTheBackgroundEndsOnAKill) {
  long status = ShellLostTheJob;
  std::string screen;
  for (int attempt = 0; attempt < 3 && status == ShellLostTheJob; ++attempt) {
    StopSendToTheBackgroundAndKill(status, screen);
    if (HasFatalFailure() || IsSkipped()) return;
  }
  EXPECT_EQ(status, 128 + SIGTERM) << screen;
}

TEST(TerminalConsole, CtrlZAndFgResumeTheEditorUnderAParentAsMakeRunsIt) {
  // Ctrl-Z stops the parent (make) at once and the editor a moment later:
  // here the shell has taken the terminal back before the editor handles its
  // stop, the order in which the race goes wrong.  fg must resume it.
  const std::string dir = FreshDir();
  std::ofstream(dir + "/events.txt") << EndDrawing;
  std::ofstream(dir + "/run.sh") << "echo \"ed $$\"\nexec '" << ScriptedEditor() << "' events.txt 2>err.txt\n";
  ShellSession shell;
  SKIP_WITHOUT_SHELL(shell.Start(dir));
  size_t from = shell.Screen.size();
  shell.Type("(echo \"sub $BASHPID\"; sh run.sh; echo \"st=$?\")\r");
  const long parent = shell.NumberAfter("sub ", from, 5000);
  const long editor = shell.NumberAfter("ed ", from, 5000);
  ASSERT_GT(parent, 0) << shell.Screen;
  ASSERT_GT(editor, 0) << shell.Screen;
  ASSERT_NE(shell.WaitFor(NamePrompt, from, 5000), std::string::npos) << shell.Screen;
  ASSERT_TRUE(shell.WaitJobReading(5000));
  kill(static_cast<pid_t>(parent), SIGTSTP);
  ASSERT_NE(shell.WaitFor("Stopped", from, 5000), std::string::npos) << shell.Screen;
  kill(static_cast<pid_t>(editor), SIGTSTP);
  EXPECT_TRUE(WaitStopped(static_cast<pid_t>(editor), shell, 5000));
  from = shell.Screen.size();
  shell.Type("fg\r");
  AnswerQuestions(shell, from, "OVAL");
  EXPECT_EQ(shell.NumberAfter("st=", from, 5000), 0) << shell.Screen.substr(from);
  EXPECT_TRUE(FileExists(dir + "/OVAL.92s"));
}

TEST(TerminalConsole, AfterCtrlZAndFgTheQuestionAndTheAnswerSoFarShowAgain) {
  const std::string dir = FreshDir();
  std::ofstream(dir + "/events.txt") << EndDrawing;
  ShellSession shell;
  SKIP_WITHOUT_SHELL(shell.Start(dir));
  RunTheEditorAndStopIt(shell, "ZT");
  if (HasFatalFailure()) return;
  const size_t from = shell.Screen.size();
  shell.Type("fg\r");
  ASSERT_TRUE(shell.WaitJobReading(5000));
  for (const long until = NowMs() + 100; NowMs() < until;) shell.Drain(5);
  const size_t resumed = shell.Screen.size();
  shell.Type("A" + Enter);
  AnswerQuestions(shell, resumed, "");
  // fg's status is the job's.
  shell.WaitFor("$ ", shell.Screen.find(CommentPrompt, resumed), 5000);
  shell.Type("echo \"st=$?\"\r");
  EXPECT_EQ(shell.NumberAfter("st=", from, 5000), 0) << shell.Screen.substr(from);
  EXPECT_TRUE(FileExists(dir + "/ZTA.92s"));
  // The rows after fg: the question and the answer, then the next question.
  const std::vector<std::string> rows = ScreenRows(shell.Screen.substr(from), 200);
  EXPECT_EQ(RowsFrom(rows, NamePrompt, WidthPrompt), std::vector<std::string>({NamePrompt + "ZTA"}))
      << shell.Screen.substr(from);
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
