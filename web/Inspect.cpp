// The inspector in the page: reads a track file's bytes with the same reader
// and checks as velmora-trackinfo (trackfile/Decode, trackfile/Checks),
// writes its summary and warnings in the inspector's words, and draws its
// picture with the inspector's drawing (trackfile/Picture.h).
//
// The page calls these from an instance of the program that never runs the
// editor (see web/page.js), so the display drawn here is nobody else's.
// Plain functions with C names, exported by the page's link options.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hosts/PageProtocol.h"
#include "machine/Display.h"
#include "machine/Overlay.h"
#include "machine/Palette.h"
#include "system/Utf8.h"
#include "trackfile/Checks.h"
#include "trackfile/Decode.h"
#include "trackfile/Figures.h"
#include "trackfile/Layout.h"
#include "trackfile/Picture.h"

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

struct Ti92Mapping {
  int32_t Point;
  uint8_t Byte;
};
constexpr Ti92Mapping Ti92Table[] = {
#include "system/Ti92CharsetTable.inc"
};

void Add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Add(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int room = static_cast<int>(sizeof Report) - ReportLength;
  const int n = std::vsnprintf(Report + ReportLength, static_cast<size_t>(room), format, arguments);
  va_end(arguments);
  if (n > 0) ReportLength += n < room ? n : room - 1;
}

// One TI-92 byte as UTF-8: plain ASCII as it is, a byte of the table as its
// character, anything else as U+FFFD.
void AddTi92(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    int32_t point = b >= 0x20 && b < 0x7F ? b : 0xFFFD;
    if (b >= 0x7F) {
      for (const Ti92Mapping& m : Ti92Table) {
        if (m.Byte == b) {
          point = m.Point;
          break;
        }
      }
    }
    char text[5] = {};
    Utf8Encode(static_cast<uint32_t>(point), reinterpret_cast<uint8_t*>(text));
    Add("%s", text);
  }
}

// A stored coordinate times 64 divided back: whole when the product was.
void AddSixty4ths(uint16_t stored) {
  char text[FigureTextSize];
  Sixty4thsText(stored, text);
  Add("%s", text);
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
  const uint32_t bytes = length < 0 ? 0 : static_cast<uint32_t>(length);
  if (bytes > TrackFileSizeMax) {
    Add("%s: faulty at offset %u (0x%X): the file is %u bytes, larger than any track file (at most %u)\n",
        FileName, TrackFileSizeMax, TrackFileSizeMax, bytes, TrackFileSizeMax);
    return -1;
  }
  TrackFileFields fields;
  DecodeError error;
  if (!ParseTrackFile(FileBytes, bytes, fields, Colours, error)) {
    const char* field = error.Offset < bytes ? FixedFieldName(error.Offset) : nullptr;
    Add("%s: faulty at offset %u (0x%X)%s%s: %s\n", FileName, error.Offset, error.Offset, field ? ", " : "",
        field ? field : "", error.Message);
    return -1;
  }
  const TrackInfoFields& info = fields.Info;
  const auto c = [](uint16_t v) { return static_cast<int>(static_cast<int16_t>(v)); };
  const int32_t width = 8 * info.WidthBytes;
  const uint32_t pixels = static_cast<uint32_t>(width) * info.HeightPixels;
  uint32_t road = 0;
  for (uint32_t i = 0; i < pixels; ++i) road += Colours[i] == ColourRoad;

  Add("%s: sound track, %u bytes\n  name:     ", FileName, bytes);
  int nameLength = 0;
  while (nameLength < NameFieldBytes && fields.Name[nameLength] != 0) ++nameLength;
  AddTi92(fields.Name, nameLength);
  Add("\n  width:    %u%s words, %u pixels\n", info.WidthBytes / 2u, info.WidthBytes % 2 ? ".5" : "",
      8u * info.WidthBytes);
  Add("  height:   %u pixels\n  laps:     %u\n  start:    (", info.HeightPixels, info.Laps);
  AddSixty4ths(info.StartX64);
  Add(", ");
  AddSixty4ths(info.StartY64);
  Add("), angle %d degrees\n", c(info.Angle));
  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    Add("  marker %d: (%d, %d) to (%d, %d)\n", m + 1, c(p[0]), c(p[1]), c(p[2]), c(p[3]));
  }
  Add("  comment:  ");
  AddTi92(fields.Comment, fields.CommentLength);
  char percent[FigureTextSize];
  PercentText(road, pixels, percent);
  Add("\n  runs:     %u in %u bytes, road %s %% of %u pixels\n", fields.Runs, fields.AreaBytes, percent, pixels);
  TrackWarning warnings[TrackWarningsMax];
  const int count = CheckTrack(TrackArea{Colours, width, info.HeightPixels, width}, info, warnings);
  for (int i = 0; i < count; ++i) {
    char text[160];
    TrackWarningText(warnings[i], info, text, sizeof text);
    Add("  warning: %s\n", text);
  }
  DrawPicture(info, warnings, count);
  return count;
}

const char* InspectReport() { return Report; }
const uint32_t* InspectPicture() { return Picture; }
int InspectPictureWidth() { return PictureWidth; }
int InspectPictureHeight() { return PictureHeight; }

}  // extern "C"
