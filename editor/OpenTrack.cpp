// Opening an existing track: read and checked as the inspector does, then
// its values become the questions' defaults and its area the picture the
// display opens with.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/Editor.h"
#include "editor/Opened.h"
#include "machine/Console.h"
#include "machine/LineWalk.h"
#include "machine/Process.h"
#include "machine/WindowTitle.h"
#include "system/Charset.h"
#include "trackfile/Checks.h"
#include "trackfile/Report.h"
#include "trackfile/Writer.h"

namespace {

constexpr int ExitCannotOpen = 2;
constexpr const char* Program = ProgramName;

// Path is filled by TakeOpenOption and the rest by LoadOpenedTrack. Loaded turns true only after
// every check has passed, so OpenedTrack gives null until then.
OpenedTrackRecord Opened;
bool Loaded = false;
uint8_t Image[TrackFileSizeMax];
RowMask OldRoad[DisplayHeight];

[[noreturn]] void Refuse() {
  std::fflush(stderr);
  EndProcess(ExitCannotOpen);
}

// TI-92 bytes as UTF-8, each as a character that gives the byte back.
int Ti92Text(const uint8_t* bytes, int count, char* text) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += Ti92CharacterUtf8(bytes[i], text + n);
  text[n] = '\0';
  return n;
}

}  // namespace

const OpenedTrackRecord* OpenedTrack() { return Loaded ? &Opened : nullptr; }

// Compacts argv in place: `prog --open A.92s x` becomes `prog x` with argc 2. If the option is
// repeated, the last file wins.
void TakeOpenOption(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--open") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "%s: --open needs a track file\n", Program);
        std::exit(2);
      }
      Opened.Path = argv[++i];
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  // `kept` never exceeds the old argc, so this slot exists, and the shortened list ends in null as
  // argv must.
  argv[argc] = nullptr;
}

void LoadOpenedTrack() {
  if (!Opened.Path) return;
  const char* path = Opened.Path;
  TrackInspection inspection;
  InspectTrackFile(path, Image, Opened.Area, inspection);
  if (inspection.Outcome != TrackOutcome::Sound) {
    WriteReportTextTo(stderr, Program, path, inspection);
    Refuse();
  }
  const TrackFileFields& fields = inspection.Fields;
  Opened.Info = fields.Info;
  // A name that fills the whole field has no zero byte after it, so the field's size also ends the
  // count.
  int nameLength = 0;
  while (nameLength < NameFieldBytes && fields.Name[nameLength] != 0) ++nameLength;
  Ti92Text(fields.Name, nameLength, Opened.Name);
  Opened.CommentLength = Ti92Text(fields.Comment, fields.CommentLength, Opened.Comment);
  Opened.Width = WidthPixelsFor(fields.Info.WidthBytes);
  Opened.Height = fields.Info.HeightPixels;
  Loaded = true;
  SetTrackFileOpenedFrom(path);
}

void DrawOpenedArea() {
  if (!Loaded) return;
  // Only the part common to both areas is copied: an old width of 320 and a new one of 240 give
  // 240. The old area is still indexed with its own width as the row stride.
  const int32_t width = WidthPixels() < Opened.Width ? WidthPixels() : Opened.Width;
  const int32_t height = TrackState.HeightPixels < Opened.Height ? TrackState.HeightPixels : Opened.Height;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (Opened.Area[y * Opened.Width + x] != ColourGrass)
        SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), ColourRoad);
  // Segment 4's old grass line goes where it crosses road, as the checks see
  // it: the road is back under it, and the new segment 4 is drawn at the end.
  const TrackArea area{Opened.Area, Opened.Width, Opened.Height, Opened.Width};
  TrackRoadRows(area, Opened.Info, OldRoad);
  // Four values a segment, so segment 4 starts at 3 * 4 = 12.
  const uint16_t* last = Opened.Info.Markers + 12;
  WalkLine(Signed(last[0]) + GrassLineOffset, Signed(last[1]) + GrassLineOffset, Signed(last[2]) + GrassLineOffset,
           Signed(last[3]) + GrassLineOffset, [&](int x, int y) {
             // The offset can carry the line past the edge, so this test must come before OldRoad
             // and Area are indexed.
             if (x < 0 || y < 0 || x >= width || y >= height) return;
             // Pixel 70 is bit 6 of word 1. Road in the mask but grass in the stored picture means
             // the line covers road here.
             if (((OldRoad[y].Word[x / 64] >> (x % 64)) & 1) && Opened.Area[y * Opened.Width + x] == ColourGrass)
               SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), ColourRoad);
           });
}

// Setting MarkersKept makes CaptureStart use this start without waiting for a click.
void KeepOpenedMarkers() {
  if (!Loaded) return;
  for (int i = 0; i < 4; ++i) {
    const uint16_t* p = Opened.Info.Markers + 4 * i;
    TrackState.Markers[i] = MarkerSegment{Signed(p[0]), Signed(p[1]), Signed(p[2]), Signed(p[3])};
  }
  TrackState.StartPosition = StartPoint{StartPixel(Opened.Info.StartX64), StartPixel(Opened.Info.StartY64)};
  Opened.MarkersKept = true;
}

void ShowOldValue(const char* text) {
  // Four bytes a character, plus 4 for the brackets, the space and the terminator.
  char shown[CommentMaxChars * 4 + 4];
  std::snprintf(shown, sizeof shown, "[%s] ", text);
  WritePrompt(shown);
}

void ShowOldNumber(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  ShowOldValue(text);
}
