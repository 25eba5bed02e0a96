// The track checks at the end of a run, on the largest area (640x480): all
// grass (one span a row, every one on the frame), a full-size oval road
// (most grass reached from the frame, the inside enclosed), and the area
// full of road (the road of 200 random clicks: many short spans of grass
// between the roads).  They run once per run after the last answer.  The
// program's form (by rows) and, for scale, the tests' pixel-by-pixel form
// in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/RoadShapes.h"
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Display.h"
#include "tests/TrackChecksReference.h"
#include "trackfile/Checks.h"
#include "trackfile/Layout.h"

namespace {

TrackInfoFields Fields() {
  TrackInfoFields info;
  info.WidthBytes = DisplayWidth / PixelsPerWidthByte;
  info.HeightPixels = DisplayHeight;
  info.Laps = 3;
  info.StartX64 = 320 * StartScale;
  info.StartY64 = 40 * StartScale;
  const uint16_t markers[16] = {320, 10, 320, 70, 600, 240, 540, 240, 320, 470, 320, 410, 20, 240, 80, 240};
  for (int i = 0; i < 16; ++i) info.Markers[i] = markers[i];
  return info;
}

std::vector<uint8_t> AllGrass() { return std::vector<uint8_t>(DisplayWidth * DisplayHeight, ColourGrass); }

std::vector<uint8_t> Oval() {
  std::vector<uint8_t> area = AllGrass();
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) {
      const double dx = (x - 320) / 290.0, dy = (y - 240) / 200.0, r = std::sqrt(dx * dx + dy * dy);
      if (r > 0.85 && r < 1.0) area[y * DisplayWidth + x] = ColourRoad;
    }
  return area;
}

// The picture the road step leaves for 200 random clicks.
std::vector<uint8_t> FullOfRoad() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / PixelsPerWidthByte;
  TrackState.HeightPixels = DisplayHeight;
  DrawClicks(RandomClicks());
  StampRoad();
  std::vector<uint8_t> area(DisplayWidth * DisplayHeight);
  for (int16_t y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) area[y * DisplayWidth + x] = ReadPixelRow(y)[x];
  return area;
}

template <int (*Check)(const TrackArea&, const TrackInfoFields&, TrackWarning*)>
void Run(benchmark::State& state, const std::vector<uint8_t>& area) {
  const TrackInfoFields info = Fields();
  TrackWarning warnings[TrackWarningsMax];
  for (auto _ : state)
    benchmark::DoNotOptimize(Check(TrackArea{area.data(), DisplayWidth, DisplayHeight, DisplayWidth}, info, warnings));
}

void BM_CheckTrack_AllGrass640x480(benchmark::State& state) { Run<CheckTrack>(state, AllGrass()); }
BENCHMARK(BM_CheckTrack_AllGrass640x480)->Unit(benchmark::kMicrosecond);
void BM_CheckTrack_Oval640x480(benchmark::State& state) { Run<CheckTrack>(state, Oval()); }
BENCHMARK(BM_CheckTrack_Oval640x480)->Unit(benchmark::kMicrosecond);
void BM_CheckTrack_FullOfRoad640x480(benchmark::State& state) { Run<CheckTrack>(state, FullOfRoad()); }
BENCHMARK(BM_CheckTrack_FullOfRoad640x480)->Unit(benchmark::kMicrosecond);

void BM_CheckTrackPixelByPixel_AllGrass640x480(benchmark::State& state) {
  Run<CheckTrackPixelByPixel>(state, AllGrass());
}
BENCHMARK(BM_CheckTrackPixelByPixel_AllGrass640x480)->Unit(benchmark::kMicrosecond);
void BM_CheckTrackPixelByPixel_Oval640x480(benchmark::State& state) { Run<CheckTrackPixelByPixel>(state, Oval()); }
BENCHMARK(BM_CheckTrackPixelByPixel_Oval640x480)->Unit(benchmark::kMicrosecond);
void BM_CheckTrackPixelByPixel_FullOfRoad640x480(benchmark::State& state) {
  Run<CheckTrackPixelByPixel>(state, FullOfRoad());
}
BENCHMARK(BM_CheckTrackPixelByPixel_FullOfRoad640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
