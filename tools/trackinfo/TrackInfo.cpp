// velmora-trackinfo: checks track files against their layout, prints what a
// sound one holds (as text or JSON), and draws its area as a picture.  What
// the bytes mean and how they are reported comes from trackfile/ (Report);
// this program draws (PicturePng), takes the options and inspects each file
// in turn.  Any input is refused with a message rather than trusted: a file is
// measured before it is read, and no more than the largest track file plus
// one byte is ever read.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/Display.h"
#include "system/File.h"
#include "system/ShownText.h"
#include "system/StandardStreams.h"
#include "tools/trackinfo/PicturePng.h"
#include "trackfile/Decode.h"
#include "trackfile/Report.h"

namespace {

constexpr const char* Program = "velmora-trackinfo";

// Exit status: the worst outcome over all files.
constexpr int StatusSound = 0;
constexpr int StatusFaulty = 1;
constexpr int StatusTrouble = 2;  // a file cannot be read, a picture cannot be written, a usage error

constexpr int ScaleMax = 8;

struct Options {
  bool Json = false;
  bool Strict = false;  // a warning makes the file count as faulty
  std::string Png;  // empty: no picture
  int Scale = 1;
  bool ScaleGiven = false;
  std::vector<std::string> Files;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "Usage: %s [--json] [--strict] [--png OUT.png [--scale N]] FILE...\n"
               "Checks Velmora track files (TI-92 string variables, .92s), prints what each\n"
               "holds, and draws the area of one as a picture.\n"
               "\n"
               "  --json         print one JSON object a line for each FILE\n"
               "  --strict       exit with status 1 when a sound FILE has warnings\n"
               "  --png OUT.png  write the area of FILE as a PNG picture (one FILE only)\n"
               "  --scale N      draw each track pixel as N x N picture pixels (1 to %d, default 1)\n"
               "  --help         show this help and exit\n"
               "  --version      show the version and exit\n"
               "\n"
               "Warnings name what would make a sound track unraceable: a road that is no\n"
               "closed circuit, the start on grass, a marker off the road, laps 0 or negative.\n"
               "\n"
               "Exit status: 0 when every FILE is a sound track (warnings or not), 1 when one\n"
               "is faulty (or, with --strict, has warnings), 2 when one cannot be read or the\n"
               "picture cannot be written.\n",
               Program, ScaleMax);
}

// For the terminal: the one rule of system/ShownText.h.
std::string TerminalText(const std::string& text) {
  std::vector<char> out(ShownTextCapacity(text.size()));
  return ShownText(text.data(), text.size(), out.data(), out.size());
}

[[noreturn]] void UsageError(const char* what, const char* argument) {
  std::fprintf(stderr, "%s: %s%s%s\n", Program, what, argument ? ": " : "",
               argument ? TerminalText(argument).c_str() : "");
  std::fprintf(stderr, "Try '%s --help' for more information.\n", Program);
  std::exit(StatusTrouble);
}

bool ParseScale(const char* text, int& scale) {
  if (text[0] < '1' || text[0] > '9' || text[1] != '\0') return false;
  scale = text[0] - '0';
  return scale <= ScaleMax;
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      options.Files.emplace_back(arg);
      continue;
    }
    // Takes the value of an option, given as --name=VALUE or --name VALUE.
    auto value = [&](const char* name) -> const char* {
      const size_t length = std::strlen(name);
      if (std::strncmp(arg, name, length) != 0) return nullptr;
      if (arg[length] == '=') return arg + length + 1;
      if (arg[length] != '\0') return nullptr;
      if (i + 1 >= argc) UsageError("option needs a value", name);
      return argv[++i];
    };
    if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(arg, "--help") == 0) {
      Usage(stdout);
      std::exit(StatusSound);
    } else if (std::strcmp(arg, "--version") == 0) {
      std::printf("%s %s\n", Program, VELMORA_VERSION);
      std::exit(StatusSound);
    } else if (std::strcmp(arg, "--json") == 0) {
      options.Json = true;
    } else if (std::strcmp(arg, "--strict") == 0) {
      options.Strict = true;
    } else if (const char* png = value("--png")) {
      if (png[0] == '\0') UsageError("--png needs a file name", nullptr);
      options.Png = png;
    } else if (const char* scale = value("--scale")) {
      if (!ParseScale(scale, options.Scale)) UsageError("--scale takes a whole number from 1 to 8", scale);
      options.ScaleGiven = true;
    } else {
      UsageError("unknown option", arg);
    }
  }
  if (options.Files.empty()) UsageError("no track file given", nullptr);
  // One picture names one file: with several files it would be unclear
  // which area it shows.
  if (!options.Png.empty() && options.Files.size() != 1)
    UsageError("--png takes exactly one track file", nullptr);
  if (options.ScaleGiven && options.Png.empty()) UsageError("--scale needs --png", nullptr);
  return options;
}

// --- One file --------------------------------------------------------------

int InspectFile(const Options& options, const std::string& file) {
  static uint8_t image[TrackFileSizeMax];
  static uint8_t colours[DisplayWidth * DisplayHeight];
  TrackInspection inspection;
  InspectTrackFile(file.c_str(), image, colours, inspection);
  CheckInspectedTrack(colours, inspection);
  if (inspection.Outcome == TrackOutcome::Unreadable) {
    WriteReportTextTo(stderr, Program, file.c_str(), inspection);
    if (options.Json) WriteReportJsonTo(stdout, file.c_str(), inspection);
    return StatusTrouble;
  }
  if (options.Json) WriteReportJsonTo(stdout, file.c_str(), inspection);
  else WriteReportTextTo(stdout, Program, file.c_str(), inspection);
  if (inspection.Outcome == TrackOutcome::Faulty) return StatusFaulty;
  if (!options.Png.empty() && !WritePicture(options.Png, inspection, colours, options.Scale)) return StatusTrouble;
  return options.Strict && inspection.WarningCount > 0 ? StatusFaulty : StatusSound;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened: a closed standard output must never make the
  // picture the place where the summary goes.
  if (!OpenStandardStreams()) return StatusTrouble;
  // A file-size limit makes the picture's write fail (and the earlier picture
  // stay) instead of killing the inspector.
  signal(SIGXFSZ, SIG_IGN);
  const Options options = ParseArguments(argc, argv);
  // The picture's place is checked before anything is read or written: it
  // must not be a device, a FIFO or a folder, nor the track being checked.
  if (!options.Png.empty()) {
    if (const char* problem = OutputPathProblem(options.Png.c_str(), options.Files[0].c_str())) {
      std::fprintf(stderr, "%s: %s: %s; no picture written\n", Program, TerminalText(options.Png).c_str(), problem);
      return StatusTrouble;
    }
  }
  int status = StatusSound;
  for (const std::string& file : options.Files) {
    const int outcome = InspectFile(options, file);
    if (outcome > status) status = outcome;
    std::fflush(stdout);
  }
  return status;
}
