// WriteTrackFile: the last phase.  The writer's first pass takes the area
// from the display and closes it; then, on the text console, the laps and
// the start angle are asked and the comment is read, and the second pass
// writes them with the size, the start and the markers from TrackState.
#include "editor/Ask.h"
#include "editor/Editor.h"
#include "editor/Opened.h"
#include "editor/Phases.h"
#include "editor/Prompts.h"
#include "machine/Console.h"
#include "trackfile/Writer.h"

namespace {

// Asks `prompt` until the reply is a number; any number is taken.  With an
// opened track, `old` is shown after the prompt and an empty answer keeps it.
int32_t AskUntilNumber(const char* prompt, const int32_t* old) {
  for (;;) {
    int32_t value = 0;
    if (AskNumber(prompt, old, value)) return value;
  }
}

// Numbers are stored to their low 16 bits.
uint16_t Low16(int32_t value) { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }

}  // namespace

void WriteTrackFile() {
  BeginTrackFile(TrackState.TrackName, WidthPixels(), TrackState.HeightPixels);

  TrackInfoFields info;
  info.WidthBytes = Low16(TrackState.WidthBytes);
  info.HeightPixels = Low16(TrackState.HeightPixels);
  const OpenedTrackRecord* opened = OpenedTrack();
  // Laps shown as the inspector shows them, the angle signed.
  const int32_t oldLaps = opened ? opened->Info.Laps : 0;
  const int32_t oldAngle = opened ? Signed(opened->Info.Angle) : 0;
  info.Laps = Low16(AskUntilNumber(PromptLaps, opened ? &oldLaps : nullptr));
  info.StartX64 = Low16(TrackState.StartPosition.x * StartScale);
  info.StartY64 = Low16(TrackState.StartPosition.y * StartScale);
  if (opened && opened->MarkersKept) {  // the old start as stored
    info.StartX64 = opened->Info.StartX64;
    info.StartY64 = opened->Info.StartY64;
  }
  info.Angle = Low16(AskUntilNumber(PromptAngle, opened ? &oldAngle : nullptr));
  for (int i = 0; i < 4; ++i) {
    const MarkerSegment& segment = TrackState.Markers[i];
    info.Markers[4 * i + 0] = Low16(segment.x1);
    info.Markers[4 * i + 1] = Low16(segment.y1);
    info.Markers[4 * i + 2] = Low16(segment.x2);
    info.Markers[4 * i + 3] = Low16(segment.y2);
  }

  WritePrompt(PromptComment);
  if (opened) ShowOldValue(opened->Comment);
  Line line;
  ReadLine(line);
  if (opened && line.Length == 0) FinishTrackFile(info, opened->Comment, opened->CommentLength);
  else FinishTrackFile(info, line.Text, line.Length);
}
