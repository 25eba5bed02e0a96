// The road stamping on the two kinds of track that matter: an area scribbled
// full (a zig-zag centre line, rows 6 pixels apart, about 44,000 white
// pixels), which must take no longer than one frame (16 ms), and a typical
// oval circuit (about 1,500 white pixels), which must take under 1 ms.
// Beside them, for scale: the same discs filled pixel by pixel, and one
// memset of the whole 640x480 picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "platform/Display.h"

namespace {

struct Point {
  int16_t x, y;
};

// The zig-zag: rows 6 pixels apart from the left limit of the pointer range
// to the right one and back, each joined to the next by a short drop.
std::vector<Point> Scribble() {
  std::vector<Point> points;
  const int16_t left = 21, right = DisplayWidth - 22;
  bool rightwards = true;
  for (int16_t y = 21; y <= DisplayHeight - 22; y = static_cast<int16_t>(y + 6), rightwards = !rightwards) {
    points.push_back({rightwards ? left : right, y});
    points.push_back({rightwards ? right : left, y});
  }
  return points;
}

// An oval circuit of 32 clicks, closed by clicking the first point again.
std::vector<Point> Oval() {
  std::vector<Point> points;
  for (int i = 0; i <= 32; ++i) {
    const double a = 2 * M_PI * i / 32;
    points.push_back({static_cast<int16_t>(std::lround(320 + 295 * std::cos(a))),
                      static_cast<int16_t>(std::lround(240 + 215 * std::sin(a)))});
  }
  return points;
}

// The picture DrawCentreLine would leave: a green 640x480 area with the
// white polyline through `points`.
void DrawCentre(const std::vector<Point>& points) {
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, DisplayWidth - 1, DisplayHeight - 1);
  SetDrawColour(ColourCentre);
  for (size_t i = 1; i < points.size(); ++i) DrawLine(points[i].x, points[i].y, points[i - 1].x, points[i - 1].y);
}

void OpenFullArea() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / 8;
  TrackState.HeightPixels = DisplayHeight;
}

void ScanAndStamp(benchmark::State& state, const std::vector<Point>& points) {
  OpenFullArea();
  for (auto _ : state) {
    state.PauseTiming();
    DrawCentre(points);
    state.ResumeTiming();
    StampRoad();
    benchmark::DoNotOptimize(DisplayPixels()[0]);
  }
  state.counters["white_pixels"] = static_cast<double>(CentrePointCount());
  CloseDisplay();
}

// The same discs, every pixel of each tested against the disc's rule and
// written on its own.
uint8_t PixelPicture[DisplayHeight][DisplayWidth];

void PerPixelDiscs(benchmark::State& state, const std::vector<Point>& points) {
  OpenFullArea();
  DrawCentre(points);
  StampRoad();  // only for its list of centre points
  const int32_t count = CentrePointCount();
  const CentrePoint* centres = CentrePoints();
  for (auto _ : state) {
    for (int32_t i = 0; i < count; ++i) {
      for (int dy = -RoadRadius; dy <= RoadRadius; ++dy) {
        for (int dx = -RoadRadius; dx <= RoadRadius; ++dx) {
          if (!InDisc(dx, dy, RoadRadius)) continue;
          const int x = centres[i].x + dx, y = centres[i].y + dy;
          if (x < 0 || y < 0 || x >= DisplayWidth || y >= DisplayHeight) continue;
          PixelPicture[y][x] = ColourRoad;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.counters["white_pixels"] = static_cast<double>(count);
  CloseDisplay();
}

void BM_ScanAndStampScribbledFull(benchmark::State& state) { ScanAndStamp(state, Scribble()); }
void BM_ScanAndStampOval(benchmark::State& state) { ScanAndStamp(state, Oval()); }
void BM_PerPixelDiscsScribbledFull(benchmark::State& state) { PerPixelDiscs(state, Scribble()); }
void BM_PerPixelDiscsOval(benchmark::State& state) { PerPixelDiscs(state, Oval()); }

void BM_MemsetWholePicture(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(PixelPicture, ColourGrass, sizeof PixelPicture);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ScanAndStampScribbledFull)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PerPixelDiscsScribbledFull)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScanAndStampOval)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PerPixelDiscsOval)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemsetWholePicture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
