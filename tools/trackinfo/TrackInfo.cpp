// velmora-trackinfo: checks track files against their layout, prints what a
// sound one holds (as text or JSON), and draws its area as a picture.  What
// the bytes mean comes from trackfile/; this file only reads, reports and
// draws.  Any input is refused with a message rather than trusted: a file is
// measured before it is read, and no more than the largest track file plus
// one byte is ever read.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The library's header uses C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

#include "machine/Display.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "system/File.h"
#include "system/Png.h"
#include "system/ShownText.h"
#include "system/StandardStreams.h"
#include "system/Utf8.h"
#include "trackfile/Checks.h"
#include "trackfile/Decode.h"
#include "trackfile/Layout.h"
#include "trackfile/Picture.h"

namespace {

constexpr const char* Program = "velmora-trackinfo";

// Exit status: the worst outcome over all files.
constexpr int StatusSound = 0;
constexpr int StatusFaulty = 1;
constexpr int StatusTrouble = 2;  // a file cannot be read, a picture cannot be written, a usage error

constexpr int ScaleMax = 8;

// --- Text from outside ------------------------------------------------------
//
// File names and the track's own texts come from outside and may hold any
// bytes.  They are shown as UTF-8 where they are valid UTF-8; control
// characters (C0, DEL, C1) never reach the terminal as they are, so a name
// holding escape sequences cannot drive it, and JSON stays valid whatever
// the bytes.

bool IsControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

// For the terminal: the one rule of system/ShownText.h.
std::string TerminalText(const std::string& text) {
  std::string out(ShownTextCapacity(text.size()), '\0');
  ShownText(text.data(), text.size(), &out[0], out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A JSON string: quote and backslash escaped, control characters as
// \u00XX, a byte that is no UTF-8 as U+FFFD.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    uint32_t point = 0;
    const int length = Utf8Character(bytes + i, text.size() - i, point);
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (point == '"' || point == '\\') {
      out += '\\';
      out += static_cast<char>(point);
    } else if (IsControl(point)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", point);
      out += escape;
    } else {
      out.append(text, i, static_cast<size_t>(length));
    }
    i += static_cast<size_t>(length);
  }
  return out + "\"";
}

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

// --- Reading -------------------------------------------------------------

enum class ReadOutcome { Read, TooLarge, Failed };

struct FileRead {
  ReadOutcome Outcome = ReadOutcome::Failed;
  std::vector<uint8_t> Bytes;
  uint64_t Size = 0;   // TooLarge: the size found
  std::string Reason;  // Failed: why
};

// Reads a whole track file through the reader the editor's --open uses:
// only a regular file is read (a FIFO or a device could block or never end),
// and a file larger than any track file is refused by its size.
FileRead ReadWholeFile(const std::string& path) {
  FileRead read;
  read.Bytes.resize(TrackFileSizeMax);
  const char* reason = nullptr;
  switch (ReadSmallFile(path.c_str(), read.Bytes.data(), TrackFileSizeMax, read.Size, reason)) {
    case SmallFileRead::Read:
      read.Outcome = ReadOutcome::Read;
      read.Bytes.resize(static_cast<size_t>(read.Size));
      break;
    case SmallFileRead::TooLarge:
      read.Outcome = ReadOutcome::TooLarge;
      break;
    case SmallFileRead::Failed:
      read.Reason = reason;
      break;
  }
  return read;
}

// --- Text out ------------------------------------------------------------

// TI-92 characters (no 00 among them) as UTF-8, converted by libticonv.
std::string Ti92ToUtf8(const uint8_t* bytes, int count) {
  std::string ti(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  std::vector<unsigned short> units(4 * static_cast<size_t>(count) + 4, 0);
  ticonv_charset_ti_to_utf16_s(CALC_TI92, ti.c_str(), units.data());
  std::string utf8;
  for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    uint32_t point = units[i];
    if (point >= 0xD800 && point <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;  // a lone surrogate
    }
    uint8_t bytes[4];
    utf8.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(Utf8Encode(point, bytes)));
  }
  return utf8;
}

// The name field up to its first 00.
std::string NameText(const uint8_t name[NameFieldBytes]) {
  int length = 0;
  while (length < NameFieldBytes && name[length] != 0) ++length;
  return Ti92ToUtf8(name, length);
}

// A stored coordinate times StartScale divided back: whole when the product was.
std::string Sixty4ths(uint16_t stored) {
  char text[32];
  if (stored % StartScale == 0) std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(stored / StartScale));
  else std::snprintf(text, sizeof text, "%g", stored / static_cast<double>(StartScale));
  return text;
}

// The width in words: two bytes a word.
std::string Words(uint16_t widthBytes) {
  char text[16];
  std::snprintf(text, sizeof text, widthBytes % 2 ? "%u.5" : "%u", widthBytes / 2u);
  return text;
}

struct Summary {
  std::string File;
  TrackFileFields Fields;
  uint32_t Pixels = 0;
  uint32_t RoadPixels = 0;
  uint32_t Bytes = 0;
  TrackWarning Warnings[TrackWarningsMax];
  int WarningCount = 0;
};

std::string WarningText(const Summary& s, int i) {
  char text[160];
  TrackWarningText(s.Warnings[i], s.Fields.Info, text, sizeof text);
  return text;
}

double RoadPercent(const Summary& summary) {
  return summary.Pixels ? 100.0 * summary.RoadPixels / summary.Pixels : 0.0;
}

void PrintSummary(const Summary& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const auto c = [](uint16_t v) { return static_cast<int16_t>(v); };  // pointer coordinates are signed
  std::printf("%s: sound track, %u bytes\n", TerminalText(s.File).c_str(), s.Bytes);
  std::printf("  name:     %s\n", TerminalText(NameText(s.Fields.Name)).c_str());
  std::printf("  width:    %s words, %u pixels\n", Words(info.WidthBytes).c_str(), 8u * info.WidthBytes);
  std::printf("  height:   %u pixels\n", info.HeightPixels);
  std::printf("  laps:     %u\n", info.Laps);
  std::printf("  start:    (%s, %s), angle %d degrees\n", Sixty4ths(info.StartX64).c_str(),
              Sixty4ths(info.StartY64).c_str(), c(info.Angle));
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    std::printf("  marker %d: (%d, %d) to (%d, %d)\n", m + 1, c(p[0]), c(p[1]), c(p[2]), c(p[3]));
  }
  std::printf("  comment:  %s\n", TerminalText(Ti92ToUtf8(s.Fields.Comment, s.Fields.CommentLength)).c_str());
  std::printf("  runs:     %u in %u bytes, road %.1f %% of %u pixels\n", s.Fields.Runs, s.Fields.AreaBytes,
              RoadPercent(s), s.Pixels);
  for (int i = 0; i < s.WarningCount; ++i) std::printf("  warning: %s\n", WarningText(s, i).c_str());
}

void PrintSummaryJson(const Summary& s) {
  const TrackInfoFields& info = s.Fields.Info;
  const auto c = [](uint16_t v) { return static_cast<int16_t>(v); };
  std::string markers;
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    char text[96];
    std::snprintf(text, sizeof text, "%s{\"x1\":%d,\"y1\":%d,\"x2\":%d,\"y2\":%d}", m ? "," : "", c(p[0]),
                  c(p[1]), c(p[2]), c(p[3]));
    markers += text;
  }
  std::string warnings;
  for (int i = 0; i < s.WarningCount; ++i) warnings += (i ? "," : "") + JsonString(WarningText(s, i));
  std::printf(
      "{\"file\":%s,\"status\":\"sound\",\"bytes\":%u,\"name\":%s,\"width_words\":%s,"
      "\"width_bytes\":%u,\"width_pixels\":%u,\"height_pixels\":%u,\"laps\":%u,"
      "\"start\":{\"x\":%s,\"y\":%s,\"angle\":%d},\"markers\":[%s],\"comment\":%s,"
      "\"runs\":%u,\"area_bytes\":%u,\"pixels\":%u,\"road_pixels\":%u,\"road_percent\":%.1f,"
      "\"warnings\":[%s]}\n",
      JsonString(s.File).c_str(), s.Bytes, JsonString(NameText(s.Fields.Name)).c_str(),
      Words(info.WidthBytes).c_str(), info.WidthBytes, 8u * info.WidthBytes, info.HeightPixels, info.Laps,
      Sixty4ths(info.StartX64).c_str(), Sixty4ths(info.StartY64).c_str(), c(info.Angle), markers.c_str(),
      JsonString(Ti92ToUtf8(s.Fields.Comment, s.Fields.CommentLength)).c_str(), s.Fields.Runs,
      s.Fields.AreaBytes, s.Pixels, s.RoadPixels, RoadPercent(s), warnings.c_str());
}

void PrintFault(const Options& options, const std::string& file, uint32_t offset, uint32_t length,
                const std::string& message) {
  // A fault found where the file ends is no field's.
  const char* field = offset < length ? FixedFieldName(offset) : nullptr;
  if (options.Json) {
    std::printf("{\"file\":%s,\"status\":\"faulty\",\"offset\":%u,\"field\":%s,\"message\":%s}\n",
                JsonString(file).c_str(), offset, field ? JsonString(field).c_str() : "null",
                JsonString(message).c_str());
  } else {
    std::printf("%s: faulty at offset %u (0x%X)%s%s: %s\n", TerminalText(file).c_str(), offset, offset, field ? ", " : "",
                field ? field : "", message.c_str());
  }
}

void PrintTrouble(const Options& options, const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "%s: %s: %s\n", Program, TerminalText(file).c_str(), reason.c_str());
  if (options.Json)
    std::printf("{\"file\":%s,\"status\":\"unreadable\",\"message\":%s}\n", JsonString(file).c_str(),
                JsonString(reason).c_str());
}

// --- Picture ---------------------------------------------------------------

// The track's picture as the window shows it (trackfile/Picture.h), each
// pixel a square of `scale` x `scale`, as a palette PNG.
bool WritePicture(const std::string& path, const Summary& summary, const uint8_t* colours, int scale) {
  const TrackInfoFields& info = summary.Fields.Info;
  const int width = WidthPixelsFor(info.WidthBytes), height = info.HeightPixels;
  std::vector<uint8_t> shown(static_cast<size_t>(width) * height);
  DrawTrackPicture(info, colours, summary.Warnings, summary.WarningCount, shown.data());
  std::vector<uint8_t> picture(static_cast<size_t>(width) * scale * height * scale);
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x)
      picture[static_cast<size_t>(y) * width * scale + x] = shown[static_cast<size_t>(y / scale) * width + x / scale];
  return WritePalettePng(path.c_str(), picture.data(), width * scale, height * scale, Palette16, 16);
}

// --- One file --------------------------------------------------------------

int InspectFile(const Options& options, const std::string& file) {
  const FileRead read = ReadWholeFile(file);
  if (read.Outcome == ReadOutcome::Failed) {
    PrintTrouble(options, file, "cannot read: " + read.Reason);
    return StatusTrouble;
  }
  if (read.Outcome == ReadOutcome::TooLarge) {
    PrintFault(options, file, TrackFileSizeMax, TrackFileSizeMax,
               "the file is " + std::to_string(read.Size) + " bytes, larger than any track file (at most " +
                   std::to_string(TrackFileSizeMax) + ")");
    return StatusFaulty;
  }
  Summary summary;
  summary.File = file;
  summary.Bytes = static_cast<uint32_t>(read.Bytes.size());
  std::vector<uint8_t> colours(static_cast<size_t>(DisplayWidth) * DisplayHeight);
  DecodeError error;
  if (!ParseTrackFile(read.Bytes.data(), summary.Bytes, summary.Fields, colours.data(), error)) {
    PrintFault(options, file, error.Offset, summary.Bytes, error.Message);
    return StatusFaulty;
  }
  summary.Pixels = static_cast<uint32_t>(WidthPixelsFor(summary.Fields.Info.WidthBytes)) * summary.Fields.Info.HeightPixels;
  for (uint32_t i = 0; i < summary.Pixels; ++i) summary.RoadPixels += colours[i] == ColourRoad;
  const int32_t width = WidthPixelsFor(summary.Fields.Info.WidthBytes);
  const TrackArea area{colours.data(), width, summary.Fields.Info.HeightPixels, width};
  summary.WarningCount = CheckTrack(area, summary.Fields.Info, summary.Warnings);
  if (options.Json) PrintSummaryJson(summary);
  else PrintSummary(summary);
  if (!options.Png.empty() && !WritePicture(options.Png, summary, colours.data(), options.Scale))
    return StatusTrouble;
  return options.Strict && summary.WarningCount > 0 ? StatusFaulty : StatusSound;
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
