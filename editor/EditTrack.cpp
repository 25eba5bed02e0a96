// The run from the first question to the last phase.
#include <cstdio>
#include <cstring>

#include "editor/Editor.h"
#include "platform/Console.h"
#include "platform/Display.h"
#include "platform/Process.h"

TrackStateRecord TrackState;

namespace {

// Asks `prompt` until the number typed lies from `low` to `high`.  The test
// is a signed 32-bit comparison of the number as read.
int32_t AskInRange(const char* prompt, int32_t low, int32_t high) {
  for (;;) {
    WritePrompt(prompt);
    const int32_t value = ReadNumber();
    if (value >= low && value <= high) return value;
  }
}

}  // namespace

bool AcceptTrackName(const char* typed, int length, char* name) {
  int at = 0;
  int chars = 0;
  while (at < length && chars < TrackNameMaxChars) {
    at += Utf8Length(static_cast<uint8_t>(typed[at]));
    ++chars;
  }
  if (at > length) at = length;
  for (int i = 0; i < at; ++i) {
    if (typed[i] == '/' || typed[i] == '\\') return false;
  }
  std::memcpy(name, typed, static_cast<size_t>(at));
  name[at] = '\0';
  return true;
}

void EditTrack() {
  InstallInterruptHandler();
  Line line;
  do {
    WritePrompt("Name of track (8 char max) : ");
    ReadLine(line);
  } while (!AcceptTrackName(line.Text, line.Length, TrackState.TrackName));
  TrackState.WidthBytes = 2 * AskInRange("Width in words (15-40) :", WidthWordsMin, WidthWordsMax);
  TrackState.HeightPixels = AskInRange("heigth in pixels (118-480) :", HeightPixelsMin, HeightPixelsMax);

  char title[96];
  std::snprintf(title, sizeof title, "Velmora track editor - %s", TrackState.TrackName);
  SetDisplayTitle(title);
  OpenDisplay("");  // a failure shows at the first drawing request below
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, static_cast<int16_t>(WidthPixels() - 1), static_cast<int16_t>(TrackState.HeightPixels - 1));

  DrawCentreLine();
  StampRoad();
  CaptureMarkers();
  CaptureStart();
  WriteTrackFile();
  EndProcess(0);
}
