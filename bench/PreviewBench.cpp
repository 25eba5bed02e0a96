// The overlay after one point of the centre line, on the full 640x480 area:
// the road preview found again from the whole picture (what the drawing loop
// does after each point and each right click), and the frame a host then
// composes with it (picture, overlay and cursor).  Goal: the update at most
// 1 ms, so the preview follows the clicks at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/RoadShapes.h"
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "hosts/Frame.h"
#include "machine/Display.h"
#include "trackfile/Layout.h"

namespace {

void OpenFullArea() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / PixelsPerWidthByte;
  TrackState.HeightPixels = DisplayHeight;
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, DisplayWidth - 1, DisplayHeight - 1);
}

void PreviewAfterOnePoint(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  DrawClicks(shape());
  for (auto _ : state) ShowRoadPreview();
  CloseDisplay();
}

void FrameWithPreview(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  DrawClicks(shape());
  ShowRoadPreview();
  static uint8_t frame[DisplayWidth * DisplayHeight];
  for (auto _ : state) {
    ComposeFrame(frame);
    benchmark::DoNotOptimize(frame[0]);
  }
  CloseDisplay();
}

}  // namespace

BENCHMARK_CAPTURE(PreviewAfterOnePoint, ZigZag, ZigZagClicks)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PreviewAfterOnePoint, RandomClicks, RandomClicks)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PreviewAfterOnePoint, Oval, OvalClicks)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameWithPreview, ZigZag, ZigZagClicks)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameWithPreview, Oval, OvalClicks)->Unit(benchmark::kMicrosecond);
