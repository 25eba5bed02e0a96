// The track checks by rows over static scratch storage: each row a bit mask
// of road, the grass as spans joined across rows.  Their rules, over any
// answer to "is this pixel road", are open to another form of the checks
// (the tests' pixel by pixel, which these are held to).
#include "trackfile/Checks.h"

#include <cstdio>
#include <cstring>

#include "machine/Display.h"
#include "machine/LineWalk.h"
#include "machine/RowMask.h"

namespace {

bool AreaTaken(const TrackArea& area) {
  return area.Width > 0 && area.Height > 0 && area.Width <= DisplayWidth && area.Height <= DisplayHeight &&
         area.Stride >= area.Width;
}

// The warnings that follow from the road's answers: `isRoad(x, y)` for a
// pixel inside the area and whether grass is enclosed.
template <typename IsRoad>
int Warn(const TrackArea& area, const TrackInfoFields& info, bool enclosed, IsRoad&& isRoad,
         TrackWarning warnings[TrackWarningsMax]) {
  const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < area.Width && y < area.Height; };
  int count = 0;
  const auto warn = [&](TrackWarningKind kind, int marker) { warnings[count++] = TrackWarning{kind, marker}; };

  if (!enclosed) warn(TrackWarningKind::RoadOpen, 0);

  const int startX = StartPixel(info.StartX64), startY = StartPixel(info.StartY64);
  if (!inside(startX, startY)) warn(TrackWarningKind::StartOutsideArea, 0);
  else if (!isRoad(startX, startY)) warn(TrackWarningKind::StartOnGrass, 0);

  for (int m = 0; m < 4; ++m) {
    const uint16_t* p = info.Markers + 4 * m;
    if (p[0] == p[2] && p[1] == p[3]) {
      warn(TrackWarningKind::MarkerPointsEqual, m + 1);
      continue;
    }
    if (!SegmentTouchesRoad(Signed(p[0]), Signed(p[1]), Signed(p[2]), Signed(p[3]), area.Width, area.Height, isRoad))
      warn(TrackWarningKind::MarkerMissesRoad, m + 1);
  }

  if (info.Laps == 0) warn(TrackWarningKind::LapsZero, 0);
  else if (info.Laps > INT16_MAX) warn(TrackWarningKind::LapsNegative, 0);
  return count;
}

// The pixels of segment 4's grass line that have road (`isRoad(x, y)`, for
// pixels inside the area, as stored) among their eight neighbours: decided
// over the area as stored, before any line pixel is counted.  Calls
// mark(x, y) for each; a line has at most one pixel a column or a row
// inside the area.
template <typename IsRoad, typename Mark>
void GrassLineThroughRoad(const TrackArea& area, const TrackInfoFields& info, IsRoad&& isRoad, Mark&& mark) {
  const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < area.Width && y < area.Height; };
  const uint16_t* last = info.Markers + 12;
  static int16_t LineX[DisplayWidth + DisplayHeight], LineY[DisplayWidth + DisplayHeight];
  int count = 0;
  const auto roadBeside = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if ((dx || dy) && inside(nx, ny) && isRoad(nx, ny)) return true;
      }
    return false;
  };
  WalkLine(Signed(last[0]) + GrassLineOffset, Signed(last[1]) + GrassLineOffset, Signed(last[2]) + GrassLineOffset,
           Signed(last[3]) + GrassLineOffset, [&](int x, int y) {
             if (inside(x, y) && count < static_cast<int>(sizeof LineX / sizeof LineX[0]) && roadBeside(x, y)) {
               LineX[count] = static_cast<int16_t>(x);
               LineY[count++] = static_cast<int16_t>(y);
             }
           });
  for (int i = 0; i < count; ++i) mark(LineX[i], LineY[i]);
}

// By rows.  RoadRows[y]: the road as the checks take it, bits from the width
// on clear.  The grass of each row as spans [SpanFrom, SpanTo], rows one
// after the other (row y's from RowFirst[y] to RowFirst[y + 1] - 1), joined
// into sets where spans of neighbouring rows share a column (four
// neighbours a step).  Set 0 is the frame: spans that touch the area's
// edge join it.
RowMask RoadRows[DisplayHeight];
constexpr int32_t SpansMax = DisplayHeight * (DisplayWidth / 2 + 1);
int16_t SpanFrom[SpansMax + 1], SpanTo[SpansMax + 1];
int32_t Parent[SpansMax + 1];
int32_t RowFirst[DisplayHeight + 1];

bool RoadBit(int x, int y) { return (RoadRows[y].Word[x >> 6] >> (x & 63)) & 1; }

int32_t Root(int32_t s) {
  while (Parent[s] != s) {
    Parent[s] = Parent[Parent[s]];
    s = Parent[s];
  }
  return s;
}

// The lower root becomes the set's, so the frame's stays 0.
void Join(int32_t a, int32_t b) {
  a = Root(a);
  b = Root(b);
  if (a < b) Parent[b] = a;
  else if (b < a) Parent[a] = b;
}

void MapRoadRows(const TrackArea& area, const TrackInfoFields& info) {
  const int words = (area.Width + 63) / 64;
  for (int32_t y = 0; y < area.Height; ++y) {
    RowMask& road = RoadRows[y];
    MatchRow(area.Colours + static_cast<size_t>(y) * static_cast<size_t>(area.Stride), area.Width, ColourGrass, road);
    for (int w = 0; w < words; ++w) {
      const int left = area.Width - w * 64;
      road.Word[w] = ~road.Word[w] & (left >= 64 ? ~uint64_t{0} : (uint64_t{1} << left) - 1);
    }
  }
  GrassLineThroughRoad(area, info, RoadBit, [](int x, int y) { RoadRows[y].Word[x >> 6] |= uint64_t{1} << (x & 63); });
}

bool GrassEnclosedRows(int32_t width, int32_t height) {
  int32_t spans = 1;
  Parent[0] = 0;
  for (int32_t y = 0; y < height; ++y) {
    RowFirst[y] = spans;
    const RowMask& road = RoadRows[y];
    for (int x = NextClearBit(road, 0, width); x < width;) {
      const int end = NextSetBit(road, x, width);
      SpanFrom[spans] = static_cast<int16_t>(x);
      SpanTo[spans] = static_cast<int16_t>(end - 1);
      Parent[spans] = x == 0 || end == width || y == 0 || y == height - 1 ? 0 : spans;
      ++spans;
      x = end < width ? NextClearBit(road, end, width) : width;
    }
    if (y == 0) continue;
    // The spans of this row against those of the row above, both in order.
    int32_t above = RowFirst[y - 1], here = RowFirst[y];
    const int32_t aboveEnd = RowFirst[y], hereEnd = spans;
    while (above < aboveEnd && here < hereEnd) {
      if (SpanFrom[above] <= SpanTo[here] && SpanFrom[here] <= SpanTo[above]) Join(above, here);
      if (SpanTo[above] < SpanTo[here]) ++above;
      else ++here;
    }
  }
  for (int32_t s = 1; s < spans; ++s)
    if (Root(s) != 0) return true;
  return false;
}

}  // namespace

int CheckTrack(const TrackArea& area, const TrackInfoFields& info, TrackWarning warnings[TrackWarningsMax]) {
  if (!AreaTaken(area)) return 0;
  MapRoadRows(area, info);
  return Warn(area, info, GrassEnclosedRows(area.Width, area.Height), RoadBit, warnings);
}

void TrackRoadRows(const TrackArea& area, const TrackInfoFields& info, RowMask* rows) {
  for (int y = 0; y < DisplayHeight; ++y) rows[y] = RowMask{};
  if (!AreaTaken(area)) return;
  MapRoadRows(area, info);
  for (int32_t y = 0; y < area.Height; ++y) rows[y] = RoadRows[y];
}

int TrackWarningText(const TrackWarning& warning, const TrackInfoFields& info, char* text, int capacity) {
  if (capacity <= 0) return 0;
  const unsigned startX = info.StartX64 / unsigned{StartScale}, startY = info.StartY64 / unsigned{StartScale};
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

bool TrackAreaTaken(const TrackArea& area) { return AreaTaken(area); }

int TrackWarningsFrom(const TrackArea& area, const TrackInfoFields& info, bool enclosed, bool (*isRoad)(int x, int y),
                      TrackWarning warnings[TrackWarningsMax]) {
  return Warn(area, info, enclosed, isRoad, warnings);
}

void TrackGrassLineThroughRoad(const TrackArea& area, const TrackInfoFields& info, bool (*isRoad)(int x, int y),
                               void (*mark)(int x, int y)) {
  GrassLineThroughRoad(area, info, isRoad, mark);
}
