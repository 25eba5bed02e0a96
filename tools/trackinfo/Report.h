// velmora-trackinfo's words: what a sound track holds, as text or as one
// JSON object a line, a fault, a file that cannot be read.  File names and
// the track's own texts are shown escaped (see Report.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "trackfile/Checks.h"
#include "trackfile/Decode.h"

constexpr const char* Program = "velmora-trackinfo";

// What the inspector found in a sound track.
struct Summary {
  std::string File;
  TrackFileFields Fields;
  uint32_t Pixels = 0;
  uint32_t RoadPixels = 0;
  uint32_t Bytes = 0;
  TrackWarning Warnings[TrackWarningsMax];
  int WarningCount = 0;
};

// For the terminal: the one rule of system/ShownText.h.
std::string TerminalText(const std::string& text);
// A JSON string: quote and backslash escaped, control characters as
// \u00XX, a byte that is no UTF-8 as U+FFFD.
std::string JsonString(const std::string& text);

// On standard output, as text or (json) as one JSON object a line.
void PrintSummary(const Summary& s);
void PrintSummaryJson(const Summary& s);
// A file that is no sound track: the offset of its first fault (and the
// fixed field there, if any) and why.
void PrintFault(bool json, const std::string& file, uint32_t offset, uint32_t length, const std::string& message);
// A file that cannot be read: on standard error, and as JSON also on
// standard output.
void PrintTrouble(bool json, const std::string& file, const std::string& reason);
