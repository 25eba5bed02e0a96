// The track checks pixel by pixel: a map of what counts as road and a walk
// over the grass from the frame, four neighbours a step, with a queue as
// large as the display.  The plain form the program's checks by rows are
// held to; the rules that follow from the road are the program's own
// (TrackWarningsFrom, TrackGrassLineThroughRoad).
#include "tests/TrackChecksReference.h"

#include <cstddef>

namespace {

// Per pixel: road as the checks take it, and reached from the frame; row y
// of the map starts at y * MapWidth.
constexpr uint8_t Road = 1, Reached = 2;
uint8_t Map[TrackCheckPixelsMax];
int32_t Queue[TrackCheckPixelsMax];
int32_t MapWidth = 0;

bool MapRoadAt(int x, int y) { return (Map[y * MapWidth + x] & Road) != 0; }
void MarkRoad(int x, int y) { Map[y * MapWidth + x] |= Road; }

// The map of road: every pixel that is not grass, and the pixels of segment
// 4's grass line that have road among their eight neighbours.
void MapRoad(const TrackArea& area, const TrackInfoFields& info) {
  const int32_t width = MapWidth = area.Width;
  for (int32_t y = 0; y < area.Height; ++y) {
    const uint8_t* row = area.Colours + static_cast<size_t>(y) * static_cast<size_t>(area.Stride);
    for (int32_t x = 0; x < width; ++x) Map[y * width + x] = row[x] == ColourGrass ? 0 : Road;
  }
  TrackGrassLineThroughRoad(area, info, MapRoadAt, MarkRoad);
}

// True when some grass of the map of a `width` x `height` area is not
// reached from the frame through grass, four neighbours a step: the road
// encloses it.
bool GrassEnclosed(int32_t width, int32_t height) {
  int32_t head = 0, tail = 0;
  const auto reach = [&](int x, int y) {
    uint8_t& cell = Map[y * width + x];
    if (cell & (Road | Reached)) return;
    cell |= Reached;
    Queue[tail++] = y * width + x;
  };
  for (int x = 0; x < width; ++x) reach(x, 0), reach(x, height - 1);
  for (int y = 0; y < height; ++y) reach(0, y), reach(width - 1, y);
  while (head < tail) {
    const int32_t at = Queue[head++];
    const int x = at % width, y = at / width;
    if (x > 0) reach(x - 1, y);
    if (x + 1 < width) reach(x + 1, y);
    if (y > 0) reach(x, y - 1);
    if (y + 1 < height) reach(x, y + 1);
  }
  for (int32_t i = 0; i < width * height; ++i)
    if (!(Map[i] & (Road | Reached))) return true;
  return false;
}

}  // namespace

int CheckTrackPixelByPixel(const TrackArea& area, const TrackInfoFields& info,
                           TrackWarning warnings[TrackWarningsMax]) {
  if (!TrackAreaTaken(area)) return 0;
  MapRoad(area, info);
  return TrackWarningsFrom(area, info, GrassEnclosed(area.Width, area.Height), MapRoadAt, warnings);
}
