// A pseudo-terminal for the runs at a terminal: opening one, the steps a
// child takes to run a program on it, and a whole run of a program that
// types its answers once their prompts appear.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/RunProgram.h"  // NowMs

struct PseudoTerminal {
  int Master = -1;
  int Slave = -1;
};

// Opens a pseudo-terminal of 25 rows and `columns` columns (0: no size
// set, as a fresh pseudo-terminal has).  False when the system has none.
bool OpenPseudoTerminal(PseudoTerminal& terminal, unsigned short columns);

// In a child just forked: a session of its own with `slave` as its
// controlling terminal.
void TakeTerminal(int slave);

// In a child: `slave` as standard input and output, and as standard error
// unless `errorPath` names a file for it (created or emptied); every other
// descriptor closed.
void StandardStreamsTo(int slave, const char* errorPath = nullptr);

// In a child: runs argv[0] with `argv` in `dir`; exits 126 when the folder
// cannot be entered, 127 when the program cannot be run.
[[noreturn]] void RunIn(const std::string& dir, const std::vector<std::string>& argv);

// Runs `argv` in `dir` on a pseudo-terminal of its own (no size set),
// typing each step's keys once its prompt has appeared; the status (-1 when
// there was no terminal) and the terminal's output.  Every wait is bounded;
// the program is killed after 30 seconds.
std::pair<int, std::string> RunOnTerminal(const std::vector<std::string>& argv, const std::string& dir,
                                          const std::vector<std::pair<std::string, std::string>>& steps);
