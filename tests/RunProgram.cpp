/*
 * Starts a program as a child process with its standard streams on pipes, and collects what it
 * writes and how it ends. RunProgram does the work: it forks, then one poll loop feeds standard
 * input and drains both outputs until they close, and the child is waited for last. Inspect and
 * RunScripted build an argument list and options for it, the latter after writing the event script
 * into the folder. The small file helpers let a caller prepare a folder and look at what a run
 * left there.
 */
#include "tests/RunProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}


std::string FreshDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-test-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a NUL. A failure
  // comes back as an empty string.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return "";
  return std::string(buf.data());
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  const std::string dir = options.WorkDir.empty() ? FreshDir() : options.WorkDir;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return result;
  // Writing to a child that has closed its input must fail with EPIPE here, not end the calling
  // process.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A copy of in[1] left open in the child would keep its own standard input from ever reaching
    // the end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& name : options.Unset) unsetenv(name.c_str());
    // putenv keeps the pointer itself; the strings live in the child's copy of `options` until
    // execve. A name in both lists ends up set, since Unset is applied first.
    for (const std::string& pair : options.Env) putenv(const_cast<char*>(pair.c_str()));
    if (options.FileSizeLimit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.FileSizeLimit), static_cast<rlim_t>(options.FileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Ignored signals stay ignored across execve, so the defaults are put back for the new
    // program.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execve(args[0], args.data(), environ);
    _exit(127);
  }
  // The parent drops the child's ends: while it held a write end of its own, the output pipes
  // would never report end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  size_t written = 0;
  bool inOpen = true;
  bool stdinDone = options.Stdin.empty();
  if (stdinDone && !options.KeepStdinOpen) {
    close(in[1]);
    inOpen = false;
  }
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool outOpen = true, errOpen = true, interrupted = false;
  const long start = NowMs();
  size_t split = 0;           // the next entry of StdinSplits
  long nextPieceAt = start;   // when the piece from `written` on may be written
  int status = 0;
  bool reaped = false;
  // Ends when both outputs are closed, not when the child exits, so a descendant that inherited
  // them keeps the loop going up to the timeout.
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outOpen) { fds[n] = {out[0], POLLIN, 0}; outIndex = n++; }
    if (errOpen) { fds[n] = {err[0], POLLIN, 0}; errIndex = n++; }
    // Polled only when a piece is due; a pipe with room is ready at once and would turn the pause
    // into a busy loop.
    if (inOpen && !stdinDone && NowMs() >= nextPieceAt) { fds[n] = {in[1], POLLOUT, 0}; inIndex = n++; }
    poll(fds, static_cast<nfds_t>(n), inOpen && !stdinDone && inIndex < 0 ? 5 : 20);
    char buf[65536];
    if (outIndex >= 0 && fds[outIndex].revents) {
      const ssize_t got = read(out[0], buf, sizeof buf);
      if (got > 0) result.Out.append(buf, static_cast<size_t>(got));
      else outOpen = false;
    }
    if (errIndex >= 0 && fds[errIndex].revents) {
      const ssize_t got = read(err[0], buf, sizeof buf);
      if (got > 0) result.Err.append(buf, static_cast<size_t>(got));
      else errOpen = false;
    }
    if (inIndex >= 0 && fds[inIndex].revents) {
      while (split < options.StdinSplits.size() && options.StdinSplits[split] <= written) ++split;
      // With 10 bytes and StdinSplits {4}, the first piece ends at 4 and starts the pause; the
      // next pass moves `split` to 1 and the piece ends at 10.
      const size_t pieceEnd = split < options.StdinSplits.size() ? options.StdinSplits[split] : options.Stdin.size();
      const ssize_t put = write(in[1], options.Stdin.data() + written, pieceEnd - written);
      if (put > 0) written += static_cast<size_t>(put);
      if (written == pieceEnd && written < options.Stdin.size()) nextPieceAt = NowMs() + options.SplitPauseMs;
      // An error other than a full pipe, such as EPIPE, counts the rest as written, so feeding
      // stops.
      if (put < 0 && errno != EAGAIN) written = options.Stdin.size();
      if (written == options.Stdin.size()) {
        stdinDone = true;
        if (!options.KeepStdinOpen) {
          close(in[1]);
          inOpen = false;
        }
      }
    }
    const long elapsed = NowMs() - start;
    // The signal goes out at most once. All of Out is searched, so a text that arrives in two
    // reads is still found.
    if (!interrupted && ((options.InterruptAfterMs >= 0 && elapsed >= options.InterruptAfterMs) ||
                         (!options.InterruptOnText.empty() && result.Out.find(options.InterruptOnText) != std::string::npos))) {
      interrupted = true;
      kill(pid, options.InterruptSignal);
    }
    if (elapsed > options.TimeoutSeconds * 1000L) {
      kill(pid, SIGKILL);
      result.Err += "\n[killed: timeout]\n";
      break;
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  if (!reaped) waitpid(pid, &status, 0);
  // An exit with 3 gives 3; an end by SIGKILL (9), as after the timeout, gives 137.
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ScriptedEditor() { return std::string(VELMORA_BUILD_DIR) + "/velmora-trackedit-scripted"; }
std::string WindowEditor() { return std::string(VELMORA_BUILD_DIR) + "/velmora-trackedit"; }
std::string Inspector() { return std::string(VELMORA_BUILD_DIR) + "/velmora-trackinfo"; }

RunResult Inspect(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{Inspector()};
  argv.insert(argv.end(), args.begin(), args.end());
  RunOptions options;
  options.WorkDir = dir;
  options.TimeoutSeconds = 20;
  return RunProgram(argv, options);
}

RunResult RunScripted(const std::string& dir, const std::string& events, const std::string& input,
                      const std::vector<std::string>& extraArgs) {
  {
    // The enclosing block closes the stream, so the script is flushed to disk before the program
    // starts.
    std::ofstream script(dir + "/events.txt", std::ios::binary);
    script << events;
  }
  std::vector<std::string> argv{ScriptedEditor(), dir + "/events.txt"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  RunOptions options;
  options.Stdin = input;
  options.WorkDir = dir;
  return RunProgram(argv, options);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order; sorting lets callers compare the list with a fixed one. A folder
  // that cannot be opened gives an empty list.
  std::sort(names.begin(), names.end());
  return names;
}
