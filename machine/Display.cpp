// The display operations over one static picture.  Every host shows this
// picture; none draws into it.
#include "machine/Display.h"

#include <cstdio>
#include <cstring>

#include "machine/Host.h"
#include "machine/InputWatch.h"
#include "machine/LineWalk.h"
#include "machine/Process.h"

namespace {

uint8_t Pixels[DisplayHeight][DisplayWidth];
bool Open = false;
int DrawColour = 15;
int FillColour = 15;
uint32_t Generation = 0;
uint32_t Session = 0;  // openings and closings so far

// Ends the process as the graphics layer does when it is used before a
// successful open: its message at the console cursor, exit status 1.
void RequireOpen() {
  if (Open) return;
  static const char message[] = "BGI Error: Graphics not initialized (use InitGraph)\n";
  HostConsoleWrite(message, static_cast<int>(sizeof message - 1));
  EndProcess(1);
}

void Plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= DisplayWidth || y >= DisplayHeight) return;
  Pixels[y][x] = static_cast<uint8_t>(colour & 15);
}

// `n` bytes of `value` from `at`, eight at a time, the last eight
// overlapping where n is no multiple of 8.  The compiler's inline memset of a
// run this short is a string instruction whose slow start would dominate
// the disc rows of the road.
void FillBytes(uint8_t* at, uint8_t value, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) at[i] = value;
    return;
  }
  const uint64_t word = 0x0101010101010101ULL * value;
  uint8_t* const last = at + n - 8;
  for (; at < last; at += 8) std::memcpy(at, &word, 8);
  std::memcpy(last, &word, 8);
}

// One horizontal run, clipped at the screen edges.
void Span(int y, int x1, int x2, int colour) {
  if (y < 0 || y >= DisplayHeight) return;
  if (x1 < 0) x1 = 0;
  if (x2 >= DisplayWidth) x2 = DisplayWidth - 1;
  if (x1 > x2) return;
  FillBytes(&Pixels[y][x1], static_cast<uint8_t>(colour & 15), static_cast<size_t>(x2 - x1 + 1));
}

// Disc rows for every radius asked so far, computed once each.
DiscRow DiscTable[MaxDiscRadius + 1][2 * MaxDiscRadius + 1];
bool DiscReady[MaxDiscRadius + 1];

int HalfWidth(int dy, int radius) {
  if (dy < -radius || dy > radius) return -1;
  int w = 0;
  while (w + 1 <= radius && InDisc(w + 1, dy, radius)) ++w;
  return InDisc(0, dy, radius) ? w : -1;
}

}  // namespace

bool InDisc(int dx, int dy, int radius) {
  // A pixel belongs to the disc when its centre lies within radius + 1/2 of
  // the disc's centre: dx² + dy² < (r + ½)², in integers dx² + dy² <= r² + r.
  // So the disc is r pixels each way along the axes (2r + 1 across) and
  // never reaches beyond r.
  return dx * dx + dy * dy <= radius * radius + radius;
}

const DiscRow* DiscRows(int radius) {
  if (radius < 0) radius = 0;
  if (radius > MaxDiscRadius) radius = MaxDiscRadius;
  DiscRow* rows = DiscTable[radius];
  if (!DiscReady[radius]) {
    for (int dy = -radius; dy <= radius; ++dy) rows[dy + radius] = DiscRow{static_cast<int16_t>(HalfWidth(dy, radius))};
    DiscReady[radius] = true;
  }
  return rows;
}

void OpenDisplay(const char* /*path*/) {
  std::memset(Pixels, 0, sizeof Pixels);
  DrawColour = 15;
  FillColour = 15;
  ++Generation;
  ++Session;  // nothing placed over a fresh display yet
  Open = HostOpenDisplay();
}

void SetFill(int /*pattern*/, int colour) {
  RequireOpen();
  FillColour = colour & 15;
}

void FillRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireOpen();
  int left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
  int top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  for (int y = top; y <= bottom; ++y) Span(y, left, right, FillColour);
  ++Generation;
}

void SetDrawColour(int colour) {
  RequireOpen();
  DrawColour = colour & 15;
}

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireOpen();
  WalkLine(x1, y1, x2, y2, [](int x, int y) { Plot(x, y, DrawColour); });
  ++Generation;
}

void SetPixel(int16_t x, int16_t y, int colour) {
  RequireOpen();
  Plot(x, y, colour);
  ++Generation;
}

int ReadPixel(int16_t x, int16_t y) {
  RequireOpen();
  if (x < 0 || y < 0 || x >= DisplayWidth || y >= DisplayHeight) return 0;
  return Pixels[y][x];
}

const uint8_t* ReadPixelRow(int16_t y) {
  RequireOpen();
  static const uint8_t Outside[DisplayWidth] = {};
  if (y < 0 || y >= DisplayHeight) return Outside;
  return Pixels[y];
}

void FillRowMask(int16_t y, const RowMask& mask, int colour) {
  RequireOpen();
  if (y < 0 || y >= DisplayHeight) return;
  PaintRow(Pixels[y], mask, static_cast<uint8_t>(colour & 15));
  ++Generation;
}

void CloseDisplay() {
  if (!Open) return;
  HostCloseDisplay();
  ++Session;  // what was placed over the picture shows until here, the host's last look included
  WatchDisplayClosed();  // keys the host handed over at the close included
  Open = false;
  ++Generation;
}

bool DisplayIsOpen() { return Open; }

const uint8_t* DisplayPixels() { return &Pixels[0][0]; }

void PrepareDisplayMemory() {
  if (Session == 0) std::memset(Pixels, 0, sizeof Pixels);
}

uint32_t DisplayGeneration() { return Generation; }

uint32_t DisplaySession() { return Session; }

void SetDisplayTitle(const char* text) { HostTitle(text); }

void SetDisplayActions(uint8_t actions) {
  static uint8_t shown = 0;
  if (actions == shown) return;
  shown = actions;
  HostActions(actions);
}
