// The track checks at the end of a run, on the largest area (640x480): all
// grass (the walk over the grass reaches every pixel) and a full-size oval
// road (most grass reached from the frame, the inside enclosed).  They run
// once per run after the last answer, so they must take well under the
// 100 ms a user would notice.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "machine/Display.h"
#include "trackfile/Checks.h"

namespace {

TrackInfoFields Fields() {
  TrackInfoFields info;
  info.WidthBytes = DisplayWidth / 8;
  info.HeightPixels = DisplayHeight;
  info.Laps = 3;
  info.StartX64 = 320 * 64;
  info.StartY64 = 40 * 64;
  const uint16_t markers[16] = {320, 10, 320, 70, 600, 240, 540, 240, 320, 470, 320, 410, 20, 240, 80, 240};
  for (int i = 0; i < 16; ++i) info.Markers[i] = markers[i];
  return info;
}

void Run(benchmark::State& state, const std::vector<uint8_t>& area) {
  const TrackInfoFields info = Fields();
  TrackWarning warnings[TrackWarningsMax];
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckTrack(TrackArea{area.data(), DisplayWidth, DisplayHeight, DisplayWidth}, info, warnings));
  }
}

void BM_CheckTrack_AllGrass640x480(benchmark::State& state) {
  Run(state, std::vector<uint8_t>(DisplayWidth * DisplayHeight, ColourGrass));
}
BENCHMARK(BM_CheckTrack_AllGrass640x480)->Unit(benchmark::kMillisecond);

void BM_CheckTrack_Oval640x480(benchmark::State& state) {
  std::vector<uint8_t> area(DisplayWidth * DisplayHeight, ColourGrass);
  for (int y = 0; y < DisplayHeight; ++y)
    for (int x = 0; x < DisplayWidth; ++x) {
      const double dx = (x - 320) / 290.0, dy = (y - 240) / 200.0, r = std::sqrt(dx * dx + dy * dy);
      if (r > 0.85 && r < 1.0) area[y * DisplayWidth + x] = ColourRoad;
    }
  Run(state, area);
}
BENCHMARK(BM_CheckTrack_Oval640x480)->Unit(benchmark::kMillisecond);

}  // namespace
