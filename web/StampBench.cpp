// The road and the encoding of the whole 640x480 area in wasm, timed in the
// browser for `make bench`, on the three centre lines of bench/RoadShapes.h
// (zig-zag, 200 random clicks, oval) as the native benchmark measures them:
// the vector form of the row operations (wasm SIMD) and the scalar form,
// interleaved batch by batch, the pictures and bytes compared between the
// two.  Prints one line a shape: "wasm road+encoding SHAPE: vector MEDIAN us,
// scalar MEDIAN us (N batches each, W white pixels, B bytes, same picture and
// bytes)", or "... DIFFER" when the forms disagree.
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

// The encoding's bytes, kept to compare the two forms.
struct Bytes {
  uint8_t Data[DisplayWidth * DisplayHeight * 3];
  uint32_t Count = 0;
};
Bytes Encoded[2];

void Keep(void* context, const uint8_t* bytes, int count) {
  Bytes& kept = *static_cast<Bytes*>(context);
  std::memcpy(kept.Data + kept.Count, bytes, static_cast<size_t>(count));
  kept.Count += static_cast<uint32_t>(count);
}

uint8_t Picture[2][DisplayHeight][DisplayWidth];

// The drawn picture as masks, so it can be put back fast between runs: the
// browser's clock counts in steps of up to 0.1 ms, so runs are timed in
// batches and the putting back timed on its own and taken off.
RowMask White[DisplayHeight];
const RowMask Everything = [] {
  RowMask all;
  for (uint64_t& word : all.Word) word = ~uint64_t{0};
  return all;
}();

void Draw(const std::vector<ShapeClick>& clicks) {
  DrawClicks(clicks);
  for (int16_t y = 0; y < DisplayHeight; ++y)
    MatchRow(ReadPixelRow(y), DisplayWidth, ColourCentre, White[y], RowPathScalar);
}

void PutBack() {
  for (int16_t y = 0; y < DisplayHeight; ++y) {
    FillRowMask(y, Everything, ColourGrass, RowPathScalar);
    FillRowMask(y, White[y], ColourCentre, RowPathScalar);
  }
}

constexpr int Batch = 20;

// One batch of road and encoding along `path`, in microseconds a run; the
// last run's picture and bytes kept in slot `path`.
double RoadAndEncode(RowPath path) {
  Bytes& kept = Encoded[path];
  double begin = emscripten_get_now();
  for (int run = 0; run < Batch; ++run) {
    PutBack();
    kept.Count = 0;
    ByteSink sink = {Keep, &kept};
    StampRoadUsing(path);
    // As the writer encodes: from the picture.
    EncodeAreaUsing(DisplayTrackArea(), DisplayWidth, DisplayHeight, sink, path);
  }
  const double both = emscripten_get_now() - begin;
  for (int16_t y = 0; y < DisplayHeight; ++y) std::memcpy(Picture[path][y], ReadPixelRow(y), DisplayWidth);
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
    Draw(shape.Clicks());
    std::vector<double> vector, scalar;
    bool same = true;
    // A few batches first, unrecorded: the browser compiles a function
    // anew, optimised, only after it has run a while.
    for (int run = 0; run < Warmup; ++run) RoadAndEncode(RowPathVector), RoadAndEncode(RowPathScalar);
    for (int run = 0; run < Runs; ++run) {
      // Which form goes first changes from run to run.
      const RowPath first = run % 2 ? RowPathScalar : RowPathVector;
      const RowPath second = first == RowPathVector ? RowPathScalar : RowPathVector;
      const double a = RoadAndEncode(first), b = RoadAndEncode(second);
      (first == RowPathVector ? vector : scalar).push_back(a);
      (second == RowPathVector ? vector : scalar).push_back(b);
      same = same && Encoded[0].Count == Encoded[1].Count &&
             std::memcmp(Encoded[0].Data, Encoded[1].Data, Encoded[0].Count) == 0 &&
             std::memcmp(Picture[0], Picture[1], sizeof Picture[0]) == 0;
    }
    std::printf("wasm road+encoding %s: vector %.1f us, scalar %.1f us (%d batches of %d each, %d white pixels, %u bytes, %s)\n",
                shape.Name, Median(vector), Median(scalar), Runs, Batch, static_cast<int>(CentrePointCount()),
                static_cast<unsigned>(Encoded[0].Count), same ? "same picture and bytes" : "DIFFER");
  }
  std::printf("wasm vector form built: %s\n", RowPathBuilt == RowPathVector ? "yes (SIMD)" : "no (scalar only)");
  return 0;
}
