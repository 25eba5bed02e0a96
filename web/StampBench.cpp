// The road stamping of the scribbled-full area (a zig-zag centre line over
// the whole 640x480 display, rows 6 pixels apart, as bench/StampRoadBench.cpp
// draws it), timed in wasm in the browser: `make bench` runs it beside the
// native figure.  Prints one line: "wasm scan+stamp scribbled-full: MEDIAN ms
// (min MIN ms, N runs, W white pixels)".
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Display.h"

// The stamping only draws and reads pixels: it runs over the host that shows
// nothing (hosts/NullHost.cpp), linked beside this file.

namespace {

void DrawScribble() {
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, DisplayWidth - 1, DisplayHeight - 1);
  SetDrawColour(ColourCentre);
  const int16_t left = 21, right = DisplayWidth - 22;
  bool rightwards = true;
  int16_t lastX = 0, lastY = 0;
  bool first = true;
  for (int16_t y = 21; y <= DisplayHeight - 22; y = static_cast<int16_t>(y + 6), rightwards = !rightwards) {
    const int16_t from = rightwards ? left : right, to = rightwards ? right : left;
    if (!first) DrawLine(from, y, lastX, lastY);
    DrawLine(to, y, from, y);
    lastX = to;
    lastY = y;
    first = false;
  }
}

}  // namespace

int main() {
  OpenDisplay("");
  TrackState.WidthBytes = DisplayWidth / 8;
  TrackState.HeightPixels = DisplayHeight;
  constexpr int Runs = 21;
  double times[Runs];
  for (double& t : times) {
    DrawScribble();
    const double begin = emscripten_get_now();
    StampRoad();
    t = emscripten_get_now() - begin;
  }
  std::sort(times, times + Runs);
  std::printf("wasm scan+stamp scribbled-full: %.2f ms (min %.2f ms, %d runs, %d white pixels)\n", times[Runs / 2],
              times[0], Runs, static_cast<int>(CentrePointCount()));
  return 0;
}
