// The road and the encoding of the area, on the three centre lines of
// bench/RoadShapes.h: the zig-zag that scribbles the area full, 200 random
// clicks (both about 44,000 white pixels) and a typical oval (about 1,500).
//
// RoadAndEncode is what a run does between the drawing and the writing of
// the file: StampRoad (scan, stamp) and the encoding of the full 640x480
// area from the picture (AVX2 where the processor has it, else SSE2).
// Beside it, for scale, in the same run: the per-disc loop it replaced (one
// disc per white pixel and one ReadPixel per pixel of the encoding, the
// tests' reference), the discs filled pixel by pixel, and one memset of the
// whole picture.  The parts on
// their own: StampRoad alone, EncodeArea alone and the dilation alone.  And
// the three shapes squeezed into narrower areas, where the cost should follow
// the area's width.
//
// make bench runs each benchmark BENCH_REPETITIONS times and reports the
// median; BENCH_CPU=N pins it to core N.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/RoadShapes.h"
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "editor/RoadMask.h"
#include "machine/Display.h"
#include "tests/RoadReference.h"
#include "trackfile/Encode.h"
#include "trackfile/Layout.h"

namespace {

void OpenFullArea() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / PixelsPerWidthByte;
  TrackState.HeightPixels = DisplayHeight;
}

// Counts the bytes, as the file would take them.
void CountBytes(void* context, const uint8_t* /*bytes*/, int count) {
  *static_cast<uint32_t*>(context) += static_cast<uint32_t>(count);
}

// The encoding as the writer makes it after a stamping: from the picture.
uint32_t Encode(int32_t width) {
  uint32_t written = 0;
  ByteSink sink = {CountBytes, &written};
  EncodeArea(DisplayTrackArea(), width, DisplayHeight, sink);
  return written;
}

// The white pixels of the area as drawn, the centre points the road covers.
double WhitePixels() { return static_cast<double>(WhiteCentrePoints().size()); }

// The per-disc loop: the white pixels listed by reading each one, one disc
// on each, and the encoding by one ReadPixel per pixel.
uint32_t PerDiscLoop() {
  DrawRoadDiscByDisc(WhiteCentrePoints());
  uint32_t written = 0;
  ByteSink sink = {CountBytes, &written};
  EncodePixelByPixel(DisplayWidth, DisplayHeight, sink);
  return written;
}

void RoadAndEncode(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  const std::vector<ShapeClick> clicks = shape();
  DrawClicks(clicks);
  state.counters["white_pixels"] = WhitePixels();
  uint32_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DrawClicks(clicks);
    state.ResumeTiming();
    StampRoad();
    bytes = Encode(DisplayWidth);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["area_bytes"] = bytes;
  CloseDisplay();
}

// A shape squeezed into an area `width` pixels wide (the full height), its
// clicks inside that area's pointer range: the cost should follow the width.
std::vector<ShapeClick> Squeezed(std::vector<ShapeClick> clicks, int width) {
  const int left = CentreLineMargin, right = DisplayWidth - 1 - CentreLineMargin;
  for (ShapeClick& c : clicks)
    c.x = static_cast<int16_t>(left + (c.x - left) * (width - 1 - 2 * CentreLineMargin) / (right - left));
  return clicks;
}

// RoadAndEncode in an area of `width` pixels (the rest of the screen black,
// as a run leaves it), in the form the program uses.
void RoadAndEncodeAtWidth(benchmark::State& state, std::vector<ShapeClick> (*shape)(), int width) {
  OpenFullArea();
  TrackState.WidthBytes = width / PixelsPerWidthByte;
  const std::vector<ShapeClick> clicks = Squeezed(shape(), width);
  DrawClicks(clicks);
  state.counters["white_pixels"] = WhitePixels();
  uint32_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DrawClicks(clicks);
    SetFill(FillSolid, ColourRoad);
    if (width < DisplayWidth) FillRectangle(static_cast<int16_t>(width), 0, DisplayWidth - 1, DisplayHeight - 1);
    state.ResumeTiming();
    StampRoad();
    bytes = Encode(width);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["area_bytes"] = bytes;
  CloseDisplay();
}

void PerDisc(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  const std::vector<ShapeClick> clicks = shape();
  uint32_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DrawClicks(clicks);
    state.ResumeTiming();
    bytes = PerDiscLoop();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["area_bytes"] = bytes;
  CloseDisplay();
}

void StampOnly(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  const std::vector<ShapeClick> clicks = shape();
  DrawClicks(clicks);
  state.counters["white_pixels"] = WhitePixels();
  for (auto _ : state) {
    state.PauseTiming();
    DrawClicks(clicks);
    state.ResumeTiming();
    StampRoad();
    benchmark::DoNotOptimize(DisplayPixels()[0]);
  }
  CloseDisplay();
}

void EncodeOnly(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  DrawClicks(shape());
  StampRoad();
  for (auto _ : state) benchmark::DoNotOptimize(Encode(DisplayWidth));
  CloseDisplay();
}

// The dilation alone, on the white rows of the shape.
RowMask WhiteRows[DisplayHeight], RoadRows[DisplayHeight];

void DilateOnly(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  DrawClicks(shape());
  for (int16_t y = 0; y < DisplayHeight; ++y)
    MatchRow(ReadPixelRow(y), DisplayWidth, ColourCentre, WhiteRows[y]);
  for (auto _ : state) {
    DilateByDisc(WhiteRows, RoadRows, DisplayHeight, RoadRadius);
    benchmark::ClobberMemory();
  }
  CloseDisplay();
}

// The same discs, every pixel of each tested against the disc's rule and
// written on its own.
uint8_t PixelPicture[DisplayHeight][DisplayWidth];

void PerPixelDiscs(benchmark::State& state, std::vector<ShapeClick> (*shape)()) {
  OpenFullArea();
  DrawClicks(shape());
  const std::vector<CentrePoint> centres = WhiteCentrePoints();
  const int32_t count = static_cast<int32_t>(centres.size());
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

void BM_MemsetWholePicture(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(PixelPicture, ColourGrass, sizeof PixelPicture);
    benchmark::ClobberMemory();
  }
}

// One in-place pass over the picture: every pixel read and written back
// (white to road), the floor of any work that reads the area.
void BM_InPlacePassWholePicture(benchmark::State& state) {
  std::memset(PixelPicture, ColourGrass, sizeof PixelPicture);
  for (auto _ : state) {
    uint8_t* at = &PixelPicture[0][0];
    for (size_t i = 0; i < sizeof PixelPicture; ++i) at[i] = at[i] == ColourCentre ? ColourRoad : at[i];
    benchmark::ClobberMemory();
  }
}

}  // namespace

#define VELMORA_ROAD_BENCH(name, ...) BENCHMARK_CAPTURE(name, __VA_ARGS__)->Unit(benchmark::kMicrosecond)

VELMORA_ROAD_BENCH(RoadAndEncode, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(RoadAndEncode, RandomClicks, RandomClicks);
VELMORA_ROAD_BENCH(RoadAndEncode, Oval, OvalClicks);
// The same shapes in narrower areas: 240 pixels (15 words, the narrowest), 320, 480.
#define VELMORA_ROAD_AT_WIDTH(shape, clicks, width) \
  BENCHMARK_CAPTURE(RoadAndEncodeAtWidth, shape##width, clicks, width)->Name("RoadAndEncode/" #shape #width)->Unit(benchmark::kMicrosecond)
VELMORA_ROAD_AT_WIDTH(Oval, OvalClicks, 240);
VELMORA_ROAD_AT_WIDTH(Oval, OvalClicks, 320);
VELMORA_ROAD_AT_WIDTH(Oval, OvalClicks, 480);
VELMORA_ROAD_AT_WIDTH(ZigZag, ZigZagClicks, 240);
VELMORA_ROAD_AT_WIDTH(ZigZag, ZigZagClicks, 320);
VELMORA_ROAD_AT_WIDTH(ZigZag, ZigZagClicks, 480);
VELMORA_ROAD_AT_WIDTH(RandomClicks, RandomClicks, 240);
VELMORA_ROAD_AT_WIDTH(RandomClicks, RandomClicks, 480);
VELMORA_ROAD_BENCH(PerDisc, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(PerDisc, RandomClicks, RandomClicks);
VELMORA_ROAD_BENCH(PerDisc, Oval, OvalClicks);
VELMORA_ROAD_BENCH(StampOnly, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(StampOnly, RandomClicks, RandomClicks);
VELMORA_ROAD_BENCH(StampOnly, Oval, OvalClicks);
VELMORA_ROAD_BENCH(EncodeOnly, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(EncodeOnly, RandomClicks, RandomClicks);
VELMORA_ROAD_BENCH(EncodeOnly, Oval, OvalClicks);
VELMORA_ROAD_BENCH(DilateOnly, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(DilateOnly, RandomClicks, RandomClicks);
VELMORA_ROAD_BENCH(DilateOnly, Oval, OvalClicks);
VELMORA_ROAD_BENCH(PerPixelDiscs, ZigZag, ZigZagClicks);
VELMORA_ROAD_BENCH(PerPixelDiscs, Oval, OvalClicks);
BENCHMARK(BM_MemsetWholePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InPlacePassWholePicture)->Unit(benchmark::kMicrosecond);
