// The track checks over static scratch storage: a map of what counts as road
// and a queue for the walk over the grass that the frame reaches.
#include "trackfile/Checks.h"

#include <cstdio>
#include <cstring>

#include "machine/Display.h"
#include "machine/LineWalk.h"

namespace {

// Per pixel: road as the checks take it, and reached from the frame.
constexpr uint8_t Road = 1, Reached = 2;
uint8_t Map[TrackCheckPixelsMax];
int32_t Queue[TrackCheckPixelsMax];

int32_t Width = 0, Height = 0;

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < Width && y < Height; }

bool RoadAt(int x, int y) { return Inside(x, y) && (Map[y * Width + x] & Road); }

int16_t Signed(uint16_t stored) { return static_cast<int16_t>(stored); }

// The map of road: every pixel that is not grass, and the pixels of segment
// 4's grass line that have road among their eight neighbours.
void MapRoad(const TrackArea& area, const TrackInfoFields& info) {
  for (int32_t y = 0; y < Height; ++y) {
    const uint8_t* row = area.Colours + static_cast<size_t>(y) * static_cast<size_t>(area.Stride);
    for (int32_t x = 0; x < Width; ++x) Map[y * Width + x] = row[x] == ColourGrass ? 0 : Road;
  }
  const uint16_t* last = info.Markers + 12;
  // Decided over the area as stored, before any line pixel is counted.
  // A line has at most one pixel a column or a row inside the area.
  static int32_t LinePixels[DisplayWidth + DisplayHeight];
  int count = 0;
  const auto roadBeside = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx || dy) && Inside(nx, ny) && area.Colours[ny * area.Stride + nx] != ColourGrass) return true;
      }
    return false;
  };
  WalkLine(Signed(last[0]) + GrassLineOffset, Signed(last[1]) + GrassLineOffset, Signed(last[2]) + GrassLineOffset,
           Signed(last[3]) + GrassLineOffset, [&](int x, int y) {
             if (Inside(x, y) && count < static_cast<int>(sizeof LinePixels / sizeof LinePixels[0]) &&
                 roadBeside(x, y))
               LinePixels[count++] = y * Width + x;
           });
  for (int i = 0; i < count; ++i) Map[LinePixels[i]] |= Road;
}

// True when some grass is not reached from the frame through grass, four
// neighbours a step: the road encloses it.
bool GrassEnclosed() {
  int32_t head = 0, tail = 0;
  const auto reach = [&](int x, int y) {
    uint8_t& cell = Map[y * Width + x];
    if (cell & (Road | Reached)) return;
    cell |= Reached;
    Queue[tail++] = y * Width + x;
  };
  for (int x = 0; x < Width; ++x) reach(x, 0), reach(x, Height - 1);
  for (int y = 0; y < Height; ++y) reach(0, y), reach(Width - 1, y);
  while (head < tail) {
    const int32_t at = Queue[head++];
    const int x = at % Width, y = at / Width;
    if (x > 0) reach(x - 1, y);
    if (x + 1 < Width) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < Height) reach(x, y + 1);
  }
  for (int32_t i = 0; i < Width * Height; ++i)
    if (!(Map[i] & (Road | Reached))) return true;
  return false;
}

bool LineTouchesRoad(int x1, int y1, int x2, int y2) {
  bool touches = false;
  WalkLine(x1, y1, x2, y2, [&](int x, int y) { touches = touches || RoadAt(x, y); });
  return touches;
}

}  // namespace

int CheckTrack(const TrackArea& area, const TrackInfoFields& info, TrackWarning warnings[TrackWarningsMax]) {
  if (area.Width <= 0 || area.Height <= 0 || area.Width > DisplayWidth || area.Height > DisplayHeight ||
      area.Stride < area.Width)
    return 0;
  Width = area.Width;
  Height = area.Height;
  MapRoad(area, info);
  int count = 0;
  const auto warn = [&](TrackWarningKind kind, int marker) { warnings[count++] = TrackWarning{kind, marker}; };

  if (!GrassEnclosed()) warn(TrackWarningKind::RoadOpen, 0);

  const int startX = info.StartX64 / 64, startY = info.StartY64 / 64;
  if (!Inside(startX, startY)) warn(TrackWarningKind::StartOutsideArea, 0);
  else if (!RoadAt(startX, startY)) warn(TrackWarningKind::StartOnGrass, 0);

  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    if (p[0] == p[2] && p[1] == p[3]) warn(TrackWarningKind::MarkerPointsEqual, m + 1);
    else if (!LineTouchesRoad(Signed(p[0]), Signed(p[1]), Signed(p[2]), Signed(p[3])))
      warn(TrackWarningKind::MarkerMissesRoad, m + 1);
  }

  if (info.Laps == 0) warn(TrackWarningKind::LapsZero, 0);
  else if (info.Laps > 32767) warn(TrackWarningKind::LapsNegative, 0);
  return count;
}

void TrackRoadRows(const TrackArea& area, const TrackInfoFields& info, RowMask* rows) {
  for (int y = 0; y < DisplayHeight; ++y) rows[y] = RowMask{};
  if (area.Width <= 0 || area.Height <= 0 || area.Width > DisplayWidth || area.Height > DisplayHeight ||
      area.Stride < area.Width)
    return;
  Width = area.Width;
  Height = area.Height;
  MapRoad(area, info);
  for (int32_t y = 0; y < Height; ++y)
    for (int32_t x = 0; x < Width; ++x)
      if (Map[y * Width + x] & Road) rows[y].Word[x / 64] |= uint64_t{1} << (x % 64);
}

int TrackWarningText(const TrackWarning& warning, const TrackInfoFields& info, char* text, int capacity) {
  if (capacity <= 0) return 0;
  const unsigned startX = info.StartX64 / 64u, startY = info.StartY64 / 64u;
  const uint16_t* p = info.Markers + 4 * (warning.Marker >= 1 && warning.Marker <= 4 ? warning.Marker - 1 : 0);
  int n = 0;
  const size_t room = static_cast<size_t>(capacity);
  switch (warning.Kind) {
    case TrackWarningKind::RoadOpen:
      n = std::snprintf(text, room, "the road is not a closed circuit: no grass is enclosed by road");
      break;
    case TrackWarningKind::StartOnGrass:
      n = std::snprintf(text, room, "the start (%u, %u) is on grass, not on the road", startX, startY);
      break;
    case TrackWarningKind::StartOutsideArea:
      n = std::snprintf(text, room, "the start (%u, %u) is outside the area", startX, startY);
      break;
    case TrackWarningKind::MarkerMissesRoad:
      n = std::snprintf(text, room, "marker %d does not cross the road", warning.Marker);
      break;
    case TrackWarningKind::MarkerPointsEqual:
      n = std::snprintf(text, room, "marker %d has both points at (%d, %d)", warning.Marker, Signed(p[0]),
                        Signed(p[1]));
      break;
    case TrackWarningKind::LapsZero:
      n = std::snprintf(text, room, "laps is 0: the race has no lap");
      break;
    case TrackWarningKind::LapsNegative:
      n = std::snprintf(text, room, "laps is %u, above 32767: the answer %d stored in 16 bits", info.Laps,
                        Signed(info.Laps));
      break;
  }
  if (n < 0) n = 0;
  return n < capacity ? n : capacity - 1;
}
