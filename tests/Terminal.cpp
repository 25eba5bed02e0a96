/*
 * Runs a program on a pseudo-terminal and types answers at its prompts. In the forked child the
 * calls go in order: TakeTerminal, StandardStreamsTo, then RunIn, which does not return. The
 * parent keeps the master end, through which it reads the screen and writes the keys.
 */
#include "tests/Terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

bool OpenPseudoTerminal(PseudoTerminal& terminal, unsigned short columns) {
  winsize size = {25, columns, 0, 0};
  return openpty(&terminal.Master, &terminal.Slave, nullptr, nullptr, columns > 0 ? &size : nullptr) == 0;
}

void TakeTerminal(int slave) {
  // setsid comes first because only a session leader without a controlling terminal can take one
  // with TIOCSCTTY.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
}

void StandardStreamsTo(int slave, const char* errorPath) {
  dup2(slave, 0);
  dup2(slave, 1);
  if (errorPath == nullptr) {
    dup2(slave, 2);
  } else {
    const int err = open(errorPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
  }
  // Runs after the dup2 calls, as it also closes `slave` itself and an inherited master.
  for (int fd = 3; fd < 256; ++fd) close(fd);
}

void RunIn(const std::string& dir, const std::vector<std::string>& argv) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

std::pair<int, std::string> RunOnTerminal(const std::vector<std::string>& argv, const std::string& dir,
                                          const std::vector<std::pair<std::string, std::string>>& steps) {
  PseudoTerminal terminal;
  if (!OpenPseudoTerminal(terminal, 0)) return {-1, "no pseudo-terminal"};
  const int master = terminal.Master;
  const pid_t child = fork();
  if (child == 0) {
    TakeTerminal(terminal.Slave);
    StandardStreamsTo(terminal.Slave);
    RunIn(dir, argv);
  }
  close(terminal.Slave);
  std::string out;
  size_t step = 0, searchFrom = 0;
  int status = -1;
  const long deadline = NowMs() + 30000;
  for (;;) {
    pollfd fd = {master, POLLIN, 0};
    // The short wait lets the loop check the child and the deadline even when nothing is printed.
    if (poll(&fd, 1, 20) > 0) {
      char buf[4096];
      const ssize_t got = read(master, buf, sizeof buf);
      if (got > 0) out.append(buf, static_cast<size_t>(got));
    }
    if (step < steps.size()) {
      const size_t at = out.find(steps[step].first, searchFrom);
      if (at != std::string::npos) {
        // The next search begins past this prompt, so two steps with the same prompt text need it
        // to appear twice.
        searchFrom = at + steps[step].first.size();
        const std::string& keys = steps[step].second;
        if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
        ++step;
      }
    }
    int wstatus;
    if (waitpid(child, &wstatus, WNOHANG) == child) {
      status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      break;
    }
    if (NowMs() > deadline) {
      kill(child, SIGKILL);
      // The killed child is collected here without storing its status, so the returned status
      // stays -1.
      waitpid(child, nullptr, 0);
      out += "\n[killed after 30 s]";
      break;
    }
  }
  close(master);
  return {status, out};
}
