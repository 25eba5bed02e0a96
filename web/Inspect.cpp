// The inspector in the page: the same inspection and words as
// velmora-trackinfo (trackfile/Report.h) over a track file's bytes, and its
// picture with the inspector's drawing (trackfile/Picture.h).
//
// The page calls these from an instance of the program that never runs
// the editor (see web/page-inspect.js), so the display drawn here is
// nobody else's.
// Plain functions with C names, exported by the page's link options.
#include <cstdint>

#include "hosts/PageProtocol.h"
#include "machine/Display.h"
#include "machine/Palette.h"
#include "trackfile/Decode.h"
#include "trackfile/Picture.h"
#include "trackfile/Report.h"

namespace {

// The file as the page hands it over, one byte more than the largest track
// file so that a larger one is known as such.
uint8_t FileBytes[TrackFileSizeMax + 1];
char FileName[256];
uint8_t Colours[DisplayWidth * DisplayHeight];
uint32_t Picture[DisplayWidth * DisplayHeight];  // RGBA as a canvas takes it
int32_t PictureWidth = 0;
int32_t PictureHeight = 0;
char Report[4096];
int ReportLength = 0;

// The report's text into Report, cut to fit, always terminated.
void AddToReport(void*, const uint8_t* bytes, int count) {
  for (int i = 0; i < count && ReportLength + 1 < static_cast<int>(sizeof Report); ++i)
    Report[ReportLength++] = static_cast<char>(bytes[i]);
  Report[ReportLength] = '\0';
}

// The track's picture as velmora-trackinfo --png draws it (trackfile/Picture.h),
// in the canvas's colours.
void DrawPicture(const TrackInfoFields& info, const TrackWarning* warnings, int count) {
  PictureWidth = WidthPixelsFor(info.WidthBytes);
  PictureHeight = info.HeightPixels;
  static uint8_t shown[DisplayWidth * DisplayHeight];
  DrawTrackPicture(info, Colours, warnings, count, shown);
  for (int i = 0; i < PictureWidth * PictureHeight; ++i) Picture[i] = CanvasColour(Palette16[shown[i] & 15]);
}

}  // namespace

extern "C" {

uint8_t* InspectFileBuffer() { return FileBytes; }
char* InspectNameBuffer() { return FileName; }
int InspectNameCapacity() { return static_cast<int>(sizeof FileName); }

// Inspects the `length` bytes in the file buffer, named by the name buffer.
// Returns the number of warnings of a sound track (0 or more), or -1 for a
// file that is not one (the report then says why, and there is no picture).
int InspectTrack(int length) {
  ReportLength = 0;
  Report[0] = '\0';
  PictureWidth = PictureHeight = 0;
  FileName[sizeof FileName - 1] = '\0';
  static TrackInspection inspection;
  InspectTrackBytes(FileBytes, length < 0 ? 0 : static_cast<uint64_t>(length), Colours, inspection);
  CheckInspectedTrack(Colours, inspection);
  ByteSink sink{AddToReport, nullptr};
  WriteReportText(sink, "", FileName, inspection);
  if (inspection.Outcome != TrackOutcome::Sound) return -1;
  DrawPicture(inspection.Fields.Info, inspection.Warnings, inspection.WarningCount);
  return inspection.WarningCount;
}

const char* InspectReport() { return Report; }
const uint32_t* InspectPicture() { return Picture; }
int InspectPictureWidth() { return PictureWidth; }
int InspectPictureHeight() { return PictureHeight; }

}  // extern "C"
