// The overlay's annotations: one slot for each marker segment and one for
// the start, drawn with the display's line and disc rules.
#include "machine/Overlay.h"

#include <cstring>

#include "machine/Display.h"
#include "machine/LineWalk.h"
#include "machine/MouseDriver.h"

namespace {

enum class Mark : uint8_t { None, Cross, Segment, Start };

struct Annotation {
  Mark Kind = Mark::None;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  bool MissesRoad = false;  // a segment drawn dashed
};

Annotation Segments[4];
Annotation StartMark;
// The road preview, the start guide, the band to the pointer and an opened
// track's old marks.
RowMask RoadRows[DisplayHeight];
bool RoadShown = false;
RowMask StartRows[DisplayHeight];
bool StartGuideShown = false;
bool BandShown = false;
int16_t BandX = 0, BandY = 0;
int BandColour = 0;
bool OldShown = false;
int16_t OldMarkers[16];
int16_t OldStart[2];
uint32_t Generation = 0;
uint32_t MarksSession = 0;  // the display session the annotations belong to

constexpr int CrossArm = 3;

// Digits 1 to 4, three pixels wide and five high, a row per string.
constexpr const char* Digits[4][5] = {
    {".#.", "##.", ".#.", ".#.", "###"},
    {"##.", "..#", ".#.", "#..", "###"},
    {"##.", "..#", ".#.", "..#", "##."},
    {"#.#", "#.#", "###", "..#", "..#"},
};

void Plot(uint8_t* picture, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= DisplayWidth || y >= DisplayHeight) return;
  picture[y * DisplayWidth + x] = static_cast<uint8_t>(colour);
}

bool DigitPixel(int digit, int dx, int dy) {
  return dx >= 0 && dy >= 0 && dx < 3 && dy < 5 && Digits[digit][dy][dx] == '#';
}

// The segment's number beside its first point, above it and to the right
// (below it near the top edge), in its colour, framed in black so that it
// shows on grass as well as on road.
void DrawNumber(uint8_t* picture, int segment, int x, int y, int colour) {
  const int left = x + 3;
  const int top = y >= 8 ? y - 8 : y + 4;
  const int digit = segment - 1;
  for (int dy = -1; dy <= 5; ++dy)
    for (int dx = -1; dx <= 3; ++dx) {
      if (DigitPixel(digit, dx, dy)) {
        Plot(picture, left + dx, top + dy, colour);
        continue;
      }
      bool beside = false;
      for (int ny = -1; ny <= 1 && !beside; ++ny)
        for (int nx = -1; nx <= 1 && !beside; ++nx) beside = DigitPixel(digit, dx + nx, dy + ny);
      if (beside) Plot(picture, left + dx, top + dy, ColourRoad);
    }
}

void Changed() { ++Generation; }

// Annotations end with the display session they were placed in: once the
// display has opened afresh or closed, there are none.  Taken up by every
// call below, so the display need not know of the overlay.
void DropEndedSession() {
  if (MarksSession == DisplaySession()) return;
  MarksSession = DisplaySession();
  OverlayClear();
}

bool ValidSegment(int segment) { return segment >= 1 && segment <= 4; }

bool Bit(const RowMask& row, int x) { return x >= 0 && x < RowMaskPixels && ((row.Word[x / 64] >> (x % 64)) & 1); }

void CopyRows(RowMask* into, const RowMask* rows, int count) {
  if (count > DisplayHeight) count = DisplayHeight;
  if (count < 0) count = 0;
  std::memcpy(into, rows, sizeof(RowMask) * static_cast<size_t>(count));
  std::memset(into + count, 0, sizeof(RowMask) * static_cast<size_t>(DisplayHeight - count));
}

void DrawDisc(uint8_t* picture, int x, int y, int colour) {
  for (int dy = -StartRadius; dy <= StartRadius; ++dy)
    for (int dx = -StartRadius; dx <= StartRadius; ++dx)
      if (InDisc(dx, dy, StartRadius)) Plot(picture, x + dx, y + dy, colour);
}

// Every other pixel of the road preview that is grass in the picture.
void DrawRoadPreview(uint8_t* picture) {
  for (int y = 0; y < DisplayHeight; ++y) {
    const RowMask& row = RoadRows[y];
    uint8_t* line = picture + y * DisplayWidth;
    for (int w = 0; w < RowMaskWords; ++w)
      for (uint64_t bits = row.Word[w]; bits != 0; bits &= bits - 1) {
        const int x = w * 64 + LowestSetBit(bits);
        if (((x + y) & 1) == 0 && line[x] == ColourGrass) line[x] = RoadPreviewColour;
      }
  }
}

void DrawOldMarks(uint8_t* picture) {
  for (int s = 0; s < 4; ++s) {
    const int16_t* p = OldMarkers + 4 * s;
    int n = 0;
    WalkLine(p[0], p[1], p[2], p[3], [&](int x, int y) {
      if ((n++ & 1) == 0) Plot(picture, x, y, MarkerColours[s]);
    });
  }
  for (int dy = -StartRadius; dy <= StartRadius; ++dy)
    for (int dx = -StartRadius; dx <= StartRadius; ++dx)
      if (InDisc(dx, dy, StartRadius) && ((dx + dy) & 1) == 0) Plot(picture, OldStart[0] + dx, OldStart[1] + dy, StartColour);
}

}  // namespace

void OverlayDrawInto(uint8_t* picture) {
  DropEndedSession();
  if (RoadShown) DrawRoadPreview(picture);
  if (OldShown) DrawOldMarks(picture);
  for (int s = 0; s < 4; ++s) {
    const Annotation& a = Segments[s];
    const int colour = MarkerColours[s];
    if (a.Kind == Mark::Cross) {
      for (int k = -CrossArm; k <= CrossArm; ++k) {
        Plot(picture, a.X1 + k, a.Y1, colour);
        Plot(picture, a.X1, a.Y1 + k, colour);
      }
    } else if (a.Kind == Mark::Segment) {
      // Dashed, three pixels on and three off, when it misses the road.
      int n = 0;
      WalkLine(a.X1, a.Y1, a.X2, a.Y2, [&](int x, int y) {
        if (!a.MissesRoad || (n / 3) % 2 == 0) Plot(picture, x, y, colour);
        ++n;
      });
      DrawNumber(picture, s + 1, a.X1, a.Y1, colour);
    }
  }
  if (StartMark.Kind == Mark::Start) DrawDisc(picture, StartMark.X1, StartMark.Y1, StartColour);
  // What follows the pointer, while the cursor shows.
  const MouseDriverState& mouse = MouseDriver();
  if (mouse.ShowCounter != 0) return;
  // The band leaves the white centre line as it is, its first point included.
  if (BandShown)
    WalkLine(BandX, BandY, mouse.X, mouse.Y, [&](int x, int y) {
      if (x >= 0 && y >= 0 && x < DisplayWidth && y < DisplayHeight && picture[y * DisplayWidth + x] != ColourCentre)
        Plot(picture, x, y, BandColour);
    });
  if (StartGuideShown) {
    const bool onRoad = mouse.Y >= 0 && mouse.Y < DisplayHeight && Bit(StartRows[mouse.Y], mouse.X);
    DrawDisc(picture, mouse.X, mouse.Y, onRoad ? StartColour : StartOnGrassColour);
  }
}

uint32_t OverlayGeneration() {
  DropEndedSession();
  return Generation;
}

void OverlayMarkFirstPoint(int segment, int16_t x, int16_t y) {
  DropEndedSession();
  if (!ValidSegment(segment)) return;
  Segments[segment - 1] = Annotation{Mark::Cross, x, y, x, y};
  Changed();
}

void OverlayMarkSegment(int segment, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  DropEndedSession();
  if (!ValidSegment(segment)) return;
  Segments[segment - 1] = Annotation{Mark::Segment, x1, y1, x2, y2};
  Changed();
}

void OverlayMarkStart(int16_t x, int16_t y) {
  DropEndedSession();
  StartMark = Annotation{Mark::Start, x, y, x, y};
  Changed();
}

void OverlayMarkSegmentMissesRoad(int segment, bool misses) {
  DropEndedSession();
  if (!ValidSegment(segment) || Segments[segment - 1].MissesRoad == misses) return;
  Segments[segment - 1].MissesRoad = misses;
  Changed();
}

void OverlayUnmarkSegment(int segment) {
  DropEndedSession();
  if (!ValidSegment(segment)) return;
  Segments[segment - 1] = Annotation{};
  Changed();
}

void OverlayShowRoad(const RowMask* rows, int count) {
  DropEndedSession();
  RoadShown = rows != nullptr;
  if (rows) CopyRows(RoadRows, rows, count);
  else std::memset(RoadRows, 0, sizeof RoadRows);
  Changed();
}

void OverlayBand(int16_t x, int16_t y, int colour) {
  DropEndedSession();
  if (BandShown && BandX == x && BandY == y && BandColour == colour) return;
  BandShown = true;
  BandX = x;
  BandY = y;
  BandColour = colour;
  Changed();
}

void OverlayBandOff() {
  DropEndedSession();
  if (!BandShown) return;
  BandShown = false;
  Changed();
}

void OverlayStartGuide(const RowMask* onRoad, int count) {
  DropEndedSession();
  StartGuideShown = onRoad != nullptr;
  if (onRoad) CopyRows(StartRows, onRoad, count);
  Changed();
}

void OverlayOldMarks(const int16_t* markers16, const int16_t* start2) {
  DropEndedSession();
  OldShown = markers16 != nullptr && start2 != nullptr;
  if (OldShown) {
    std::memcpy(OldMarkers, markers16, sizeof OldMarkers);
    std::memcpy(OldStart, start2, sizeof OldStart);
  }
  Changed();
}

const RowMask* OverlayRoadRows() { return RoadRows; }

void OverlayClear() {
  for (Annotation& a : Segments) a = Annotation{};
  StartMark = Annotation{};
  RoadShown = StartGuideShown = BandShown = OldShown = false;
  std::memset(RoadRows, 0, sizeof RoadRows);
  Changed();
}
