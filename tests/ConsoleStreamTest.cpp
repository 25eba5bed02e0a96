// ReadLine over a stream, in process: standard input becomes a pipe that is
// fed from a string in pieces, each piece written only once the console has
// read everything before it, so that the console's reads end exactly at the
// cuts.  The same bytes must give the same lines wherever the cuts fall.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "machine/Console.h"
#include "machine/Host.h"

namespace {

// Standard input as the read end of a pipe for the time of one feed; the
// pieces are written by a thread of their own, and the pipe is closed once
// the console has read the last of them (a read beyond it then meets the
// end of input, which ends the process instead of waiting for ever).
class PipedStdin {
 public:
  explicit PipedStdin(std::vector<std::string> pieces) {
    int fds[2];
    Ready = pipe(fds) == 0;
    if (!Ready) return;
    Saved = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    Writer = std::thread([pieces = std::move(pieces), out = fds[1]] {
      for (const std::string& piece : pieces) {
        for (size_t done = 0; done < piece.size();) {
          const ssize_t wrote = write(out, piece.data() + done, piece.size() - done);
          if (wrote <= 0) break;
          done += static_cast<size_t>(wrote);
        }
        // Until the console has read the piece (or five seconds have passed).
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int waiting = 1;
        while (ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0 &&
               std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      close(out);
    });
  }
  ~PipedStdin() {
    if (!Ready) return;
    Writer.join();
    dup2(Saved, STDIN_FILENO);
    close(Saved);
  }
  bool Ready = false;

 private:
  int Saved = -1;
  std::thread Writer;
};

std::vector<std::string> ReadLines(const std::vector<std::string>& pieces, size_t count) {
  PipedStdin input(pieces);
  std::vector<std::string> lines;
  if (!input.Ready) return lines;
  for (size_t i = 0; i < count; ++i) {
    Line line;
    ReadLine(line);
    lines.emplace_back(line.Text, static_cast<size_t>(line.Length));
  }
  return lines;
}

// The ways to cut `bytes`: not at all, at each position once, and into
// single bytes.
std::vector<std::vector<std::string>> Cuts(const std::string& bytes) {
  std::vector<std::vector<std::string>> cuts = {{bytes}};
  for (size_t at = 1; at < bytes.size(); ++at) cuts.push_back({bytes.substr(0, at), bytes.substr(at)});
  std::vector<std::string> single;
  for (char c : bytes) single.emplace_back(1, c);
  cuts.push_back(single);
  return cuts;
}

std::string Described(const std::vector<std::string>& pieces) {
  std::string out;
  size_t at = 0;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) out += " " + std::to_string(at += pieces[i].size());
  return pieces.size() == 1 ? "whole" : "cut at" + out;
}

TEST(StreamConsole, TheSameBytesGiveTheSameLinesWhereverReadsSplitThem) {
  {
    PipedStdin probe({});  // the kind is decided at the first look
    if (HostConsoleKind() != ConsoleKind::Stream)
      GTEST_SKIP() << "the console took standard input for a terminal before this test";
  }
  struct Case {
    std::string Input;  // each ends with a line feed after a character, so nothing is left over
    std::vector<std::string> Lines;
  };
  std::string longLine, kept;
  for (int i = 0; i < 130; ++i) longLine += "\xC3\xA9";
  for (int i = 0; i < 126; ++i) kept += "\xC3\xA9";
  const Case cases[] = {
      {"OVAL\n", {"OVAL"}},
      {"N\x1bOVAL\n", {"OVAL"}},                // Esc clears what stands before it
      {"AB\x1b[CDE\n", {"[CDE"}},               // no escape sequence is guessed from a stream
      {"OVAX\bL\n", {"OVAL"}},
      {"OVAX\x7FL\n", {"OVAL"}},
      {"caf\xC3\xA9\n", {"caf\xC3\xA9"}},
      {"\xE2\x82\xAC\xF0\x9F\x9A\x97\n", {"\xE2\x82\xAC\xF0\x9F\x9A\x97"}},
      {"a\xC0\xAF" "b\n", {"a??b"}},             // an overlong form is broken bytes
      {"s\xED\xA0\x80\n", {"s???"}},             // a surrogate
      {"\xF4\x90\x80\x80\n", {"????"}},          // above U+10FFFF
      {"AB\r\nCD\rEF\n", {"AB", "CD", "EF"}},   // "\r\n" is one Enter, "\r" alone another
      {"\n \nx\n", {"", " ", "x"}},
      {longLine + "\n", {kept}},                 // the characters after the 126th are dropped
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& pieces : Cuts(c.Input)) {
      EXPECT_EQ(ReadLines(pieces, c.Lines.size()), c.Lines) << c.Input << ", " << Described(pieces);
    }
  }
}

}  // namespace
