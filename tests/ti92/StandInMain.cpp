// velmora-standin-ti92: the stand-in TI-92 on a cable, for the link tests.
//
//   velmora-standin-ti92 (--vti | --pty LINK | --stdio) [--plus] [--refuse]
//       [--silent] [--slow MS] [--drop N] [--transcript FILE] [--ready FILE]
//       [--limit SECONDS]
//
// --vti: the link libraries' virtual cable, the calculator's end (run it in
// an IPC namespace of its own); --pty: a new pseudo-terminal, its device
// linked at LINK, for the serial cable's path; --stdio: standard input and
// output, for the page's tests.  It ends after one send (status 0), or after
// --limit seconds or at SIGTERM (status 3), writing the transcript first.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <glib.h>
#include <tilp2/ticables.h>

#include "tests/ti92/StandInTi92.h"

namespace {

using Clock = std::chrono::steady_clock;

// SIGTERM ends the stand-in as the limit does, transcript written.
volatile std::sig_atomic_t Stopped = 0;
void OnTerm(int) { Stopped = 1; }

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void Usage() {
  std::fprintf(stderr,
               "usage: velmora-standin-ti92 (--vti | --pty LINK | --stdio) [--plus] [--refuse] [--silent]\n"
               "       [--slow MS] [--drop N] [--transcript FILE] [--ready FILE] [--limit SECONDS]\n");
  std::exit(2);
}

// A byte source and sink: the virtual cable or a file descriptor pair.
struct Line {
  CableHandle* Cable = nullptr;
  int In = -1, Out = -1;
};

// Up to `capacity` bytes that came within 10 ms, or 0; -1 at the end of input.
int Read(Line& line, uint8_t* bytes, int capacity) {
  if (line.Cable) {
    int status = 0, n = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(10);
    while (n < capacity && Clock::now() < until) {
      if (ticables_cable_check(line.Cable, reinterpret_cast<CableStatus*>(&status)) != 0) return -1;
      if (!status) {
        if (n > 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (ticables_cable_recv(line.Cable, bytes + n, 1) != 0) return -1;
      ++n;
    }
    return n;
  }
  pollfd p = {line.In, POLLIN, 0};
  if (poll(&p, 1, 10) <= 0) return 0;
  const ssize_t n = read(line.In, bytes, static_cast<size_t>(capacity));
  return n <= 0 ? -1 : static_cast<int>(n);
}

bool Write(Line& line, std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  if (line.Cable) return ticables_cable_send(line.Cable, bytes.data(), static_cast<uint32_t>(bytes.size())) == 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(line.Out, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  StandInTi92 calc;
  std::string mode, ptyLink, transcript, ready;
  long slowMs = 0;
  double limit = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage();
      return argv[++i];
    };
    if (a == "--vti" || a == "--stdio") mode = a;
    else if (a == "--pty") { mode = a; ptyLink = value(); }
    else if (a == "--plus") calc.Options.Plus = true;
    else if (a == "--refuse") calc.Options.Refuse = true;
    else if (a == "--silent") calc.Options.Silent = true;
    else if (a == "--slow") slowMs = std::atol(value());
    else if (a == "--drop") calc.Options.DropByte = std::atol(value());
    else if (a == "--transcript") transcript = value();
    else if (a == "--ready") ready = value();
    else if (a == "--limit") limit = std::atof(value());
    else Usage();
  }
  if (mode.empty()) Usage();
  for (const char* domain : {"ticables", "ticalcs", "tifiles", "ticonv"})
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), Quiet, nullptr);

  Line line;
  int master = -1, slave = -1;
  if (mode == "--vti") {
    ticables_library_init();
    line.Cable = ticables_handle_new(CABLE_VTI, PORT_2);
    ticables_options_set_timeout(line.Cable, 50);
    if (!line.Cable || ticables_cable_open(line.Cable) != 0) {
      std::fprintf(stderr, "velmora-standin-ti92: cannot open the virtual cable\n");
      return 2;
    }
  } else if (mode == "--pty") {
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
      std::perror("openpty");
      return 2;
    }
    termios raw;
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    unlink(ptyLink.c_str());
    if (symlink(name, ptyLink.c_str()) != 0) {
      std::perror("symlink");
      return 2;
    }
    // The slave stays open here too, so the line does not hang up between
    // the sender's open and close.
    line.In = line.Out = master;
  } else {
    line.In = 0;
    line.Out = 1;
  }
  if (!ready.empty()) {
    FILE* f = std::fopen(ready.c_str(), "w");
    if (f) std::fclose(f);
  }

  const auto until = Clock::now() + std::chrono::milliseconds(static_cast<long>(limit * 1000));
  int status = 3;
  uint8_t bytes[4096];
  std::signal(SIGTERM, OnTerm);
  while (Clock::now() < until && !Stopped) {
    const int n = Read(line, bytes, sizeof bytes);
    if (n < 0) break;
    if (n == 0) continue;
    std::vector<uint8_t> reply;
    StandInReceive(calc, bytes, static_cast<size_t>(n), reply);
    if (!reply.empty() && slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    if (!Write(line, reply)) break;
    if (calc.Finished) {
      status = 0;
      break;
    }
  }
  if (!transcript.empty()) {
    FILE* f = std::fopen(transcript.c_str(), "w");
    if (f) {
      std::fputs(calc.Transcript.c_str(), f);
      std::fclose(f);
    }
  }
  if (master >= 0 && status == 0) {
    // The last answer must be read before the line goes: a pty's unread
    // bytes are lost when its master closes.  The master hangs up once the
    // sender has closed its end too (ours first), or after two seconds.
    close(slave);
    pollfd p = {master, POLLIN, 0};
    const auto linger = Clock::now() + std::chrono::seconds(2);
    while (!Stopped && Clock::now() < linger && poll(&p, 1, 20) >= 0 && !(p.revents & POLLHUP)) {
      if (p.revents & POLLIN) {
        uint8_t rest[256];
        if (read(master, rest, sizeof rest) <= 0) break;
      }
    }
  }
  if (line.Cable) {
    // Let the last answer be read before the segments go away.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ticables_cable_close(line.Cable);
    ticables_handle_del(line.Cable);
  }
  if (master >= 0) unlink(ptyLink.c_str());
  return status;
}
