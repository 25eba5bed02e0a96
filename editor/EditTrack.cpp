// The run from the first question to the last phase.
#include <cstdio>
#include <cstring>

#include "editor/Ask.h"
#include "editor/Editor.h"
#include "editor/Opened.h"
#include "editor/Prompts.h"
#include "machine/Console.h"
#include "machine/Display.h"
#include "machine/Host.h"
#include "machine/Process.h"
#include "machine/RunError.h"
#include "machine/WindowTitle.h"
#include "system/ShownText.h"
#include "system/Utf8.h"
#include "trackfile/Checks.h"
#include "trackfile/Report.h"
#include "trackfile/Writer.h"

TrackStateRecord TrackState;

namespace {

// Asks `prompt` until the number typed lies from `low` to `high`.  The test
// is a signed 32-bit comparison of the number as read.  With an opened
// track, `old` is shown after the prompt and an empty answer keeps it.  A
// reply that is no number ends the run.
int32_t AskInRange(const char* prompt, int32_t low, int32_t high, const int32_t* old) {
  for (;;) {
    int32_t value = 0;
    if (!AskNumber(prompt, old, value)) RunError(ErrorInvalidNumber, SiteReadNumber);
    if (value >= low && value <= high) return value;
  }
}

void AskName() {
  const OpenedTrackRecord* opened = OpenedTrack();
  Line line;
  for (;;) {
    WritePrompt(PromptName);
    if (opened) ShowOldValue(opened->Name);
    ReadLine(line);
    if (opened && line.Length == 0) {
      if (AcceptTrackName(opened->Name, static_cast<int>(std::strlen(opened->Name)), TrackState.TrackName)) return;
      continue;
    }
    if (AcceptTrackName(line.Text, line.Length, TrackState.TrackName)) return;
  }
}

// The file just written as the inspector reads it, its area decoded for the
// checks.
uint8_t WrittenArea[TrackCheckPixelsMax];
TrackInspection Written;

// What would make the track unraceable, on standard error, so the user sees
// it before sending the file.  The file's bytes as the writer put them on
// disk (kept in its buffer, so nothing is read again) go through the
// inspector; standard output, the dialogue, stays as it is.
void WarnAboutTrack() {
  uint32_t length = 0;
  const uint8_t* image = WrittenTrackFile(length);
  // The name is shown with its control characters escaped.
  static char path[ShownTextCapacity(TrackNameMaxBytes + 8)];
  ShownText(WrittenTrackFileName(), path, sizeof path);
  if (image) InspectTrackBytes(image, length, WrittenArea, Written);
  if (!image || Written.Outcome != TrackOutcome::Sound) {
    std::fprintf(stderr, "%s: could not be decoded to check the track\n", path);
    return;
  }
  CheckInspectedTrack(WrittenArea, Written);
  for (int i = 0; i < Written.WarningCount; ++i) {
    char text[160];
    TrackWarningText(Written.Warnings[i], Written.Fields.Info, text, sizeof text);
    std::fprintf(stderr, "%s: warning: %s\n", path, text);
  }
  std::fflush(stderr);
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
  LoadOpenedTrack();  // a file that is no sound track ends the run before any question
  const OpenedTrackRecord* opened = OpenedTrack();
  AskName();
  WarnIfEarlierFileNotKept(TrackState.TrackName);
  const int32_t oldWords = opened ? opened->Info.WidthBytes / BytesPerWord : 0;
  const int32_t oldHeight = opened ? opened->Info.HeightPixels : 0;
  TrackState.WidthBytes =
      BytesPerWord * AskInRange(PromptWidth, WidthWordsMin, WidthWordsMax, opened ? &oldWords : nullptr);
  TrackState.HeightPixels =
      AskInRange(PromptHeight, HeightPixelsMin, HeightPixelsMax, opened ? &oldHeight : nullptr);

  char title[96];
  std::snprintf(title, sizeof title, "%s - %s", ProgramTitle, TrackState.TrackName);
  SetDisplayTitle(title);
  OpenDisplay("");  // a failure shows at the first drawing request below
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, static_cast<int16_t>(WidthPixels() - 1), static_cast<int16_t>(TrackState.HeightPixels - 1));
  DrawOpenedArea();

  DrawCentreLine();
  StampRoad();
  CaptureMarkers();
  CaptureStart();
  WriteTrackFile();
  WarnAboutTrack();
  EndProcess(HostTrackWritten(WrittenTrackFileName()));
}
