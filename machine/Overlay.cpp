// The overlay's annotations: one slot for each marker segment and one for
// the start, drawn with the display's line and disc rules.
#include "machine/Overlay.h"

#include "machine/Display.h"
#include "machine/LineWalk.h"

namespace {

enum class Mark : uint8_t { None, Cross, Segment, Start };

struct Annotation {
  Mark Kind = Mark::None;
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

Annotation Segments[4];
Annotation StartMark;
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

}  // namespace

void OverlayDrawInto(uint8_t* picture) {
  DropEndedSession();
  for (int s = 0; s < 4; ++s) {
    const Annotation& a = Segments[s];
    const int colour = MarkerColours[s];
    if (a.Kind == Mark::Cross) {
      for (int k = -CrossArm; k <= CrossArm; ++k) {
        Plot(picture, a.X1 + k, a.Y1, colour);
        Plot(picture, a.X1, a.Y1 + k, colour);
      }
    } else if (a.Kind == Mark::Segment) {
      WalkLine(a.X1, a.Y1, a.X2, a.Y2, [&](int x, int y) { Plot(picture, x, y, colour); });
      DrawNumber(picture, s + 1, a.X1, a.Y1, colour);
    }
  }
  if (StartMark.Kind == Mark::Start) {
    for (int dy = -StartRadius; dy <= StartRadius; ++dy)
      for (int dx = -StartRadius; dx <= StartRadius; ++dx)
        if (InDisc(dx, dy, StartRadius)) Plot(picture, StartMark.X1 + dx, StartMark.Y1 + dy, StartColour);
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

void OverlayClear() {
  for (Annotation& a : Segments) a = Annotation{};
  StartMark = Annotation{};
  Changed();
}
