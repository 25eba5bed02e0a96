// The road and the encoding of the whole 640x480 area in wasm, timed in the
// browser for `make bench`, on the three centre lines of bench/RoadShapes.h
// (zig-zag, 200 random clicks, oval) as the native benchmark measures them,
// as the writer runs them: StampRoad, then the encoding of the picture.
// Prints one line a shape: "wasm road+encoding SHAPE: MEDIAN us (N batches
// of B each, W white pixels, B bytes)", then whether the build runs the row
// operations on wasm SIMD.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/RoadShapes.h"
#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Display.h"
#include "trackfile/Encode.h"
#include "trackfile/Layout.h"

// The stamping only draws and reads pixels: it runs over the host that shows
// nothing (hosts/NullHost.cpp), linked beside this file.

namespace {

// Counts the bytes, as the file would take them.
void CountBytes(void* context, const uint8_t* /*bytes*/, int count) {
  *static_cast<uint32_t*>(context) += static_cast<uint32_t>(count);
}

// The drawn picture as masks, so it can be put back fast between runs: the
// browser's clock counts in steps of up to 0.1 ms, so runs are timed in
// batches and the putting back timed on its own and taken off.
RowMask White[DisplayHeight];
const RowMask Everything = [] {
  RowMask all;
  for (uint64_t& word : all.Word) word = ~uint64_t{0};
  return all;
}();

// Draws the shape and returns its white pixels.
int Draw(const std::vector<ShapeClick>& clicks) {
  DrawClicks(clicks);
  int white = 0;
  for (int16_t y = 0; y < DisplayHeight; ++y) {
    MatchRow(ReadPixelRow(y), DisplayWidth, ColourCentre, White[y]);
    for (uint64_t word : White[y].Word) white += __builtin_popcountll(word);
  }
  return white;
}

void PutBack() {
  for (int16_t y = 0; y < DisplayHeight; ++y) {
    FillRowMask(y, Everything, ColourGrass);
    FillRowMask(y, White[y], ColourCentre);
  }
}

constexpr int Batch = 20;

// One batch of road and encoding, in microseconds a run; the last run's
// bytes counted in `bytes`.
double RoadAndEncode(uint32_t& bytes) {
  double begin = emscripten_get_now();
  for (int run = 0; run < Batch; ++run) {
    PutBack();
    bytes = 0;
    ByteSink sink = {CountBytes, &bytes};
    StampRoad();
    EncodeArea(DisplayTrackArea(), DisplayWidth, DisplayHeight, sink);
  }
  const double both = emscripten_get_now() - begin;
  begin = emscripten_get_now();
  for (int run = 0; run < Batch; ++run) PutBack();
  const double putBack = emscripten_get_now() - begin;
  return (both - putBack) * 1000 / Batch;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / PixelsPerWidthByte;
  TrackState.HeightPixels = DisplayHeight;
  constexpr int Runs = 15, Warmup = 5;
  const struct {
    const char* Name;
    std::vector<ShapeClick> (*Clicks)();
  } shapes[] = {{"ZigZag", ZigZagClicks}, {"RandomClicks", RandomClicks}, {"Oval", OvalClicks}};
  for (const auto& shape : shapes) {
    const int white = Draw(shape.Clicks());
    std::vector<double> times;
    uint32_t bytes = 0;
    // A few batches first, unrecorded: the browser compiles a function
    // anew, optimised, only after it has run a while.
    for (int run = 0; run < Warmup; ++run) RoadAndEncode(bytes);
    for (int run = 0; run < Runs; ++run) times.push_back(RoadAndEncode(bytes));
    std::printf("wasm road+encoding %s: %.1f us (%d batches of %d each, %d white pixels, %u bytes)\n", shape.Name,
                Median(times), Runs, Batch, white, static_cast<unsigned>(bytes));
  }
#ifdef __wasm_simd128__
  std::printf("wasm row operations on SIMD: yes\n");
#else
  std::printf("wasm row operations on SIMD: no\n");
#endif
  return 0;
}
