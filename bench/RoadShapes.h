// The centre lines the road benchmarks measure, also checked pixel for pixel
// by the tests: each a list of clicks inside the pointer range (21 to
// width - 22, 21 to height - 22) of a 640x480 area, joined by lines as the
// drawing step joins them.  Fixed, so every run measures the same pictures.
#pragma once
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "machine/Display.h"

struct ShapeClick {
  int16_t x, y;
};

// The zig-zag that scribbles the area full: rows 6 pixels apart from the
// left limit of the pointer range to the right one and back, each joined to
// the next by a short drop (about 44,000 white pixels).
inline std::vector<ShapeClick> ZigZagClicks() {
  std::vector<ShapeClick> clicks;
  const int16_t left = 21, right = DisplayWidth - 22;
  bool rightwards = true;
  for (int16_t y = 21; y <= DisplayHeight - 22; y = static_cast<int16_t>(y + 6), rightwards = !rightwards) {
    clicks.push_back({rightwards ? left : right, y});
    clicks.push_back({rightwards ? right : left, y});
  }
  return clicks;
}

// 200 clicks anywhere in the pointer range, so diagonal lines criss-cross
// the whole area (about 44,000 white pixels).  The generator's output is
// fixed by the standard; the clicks are taken from it by plain arithmetic.
inline std::vector<ShapeClick> RandomClicks() {
  std::mt19937 random(11);
  std::vector<ShapeClick> clicks;
  for (int i = 0; i < 200; ++i) {
    const int x = 21 + static_cast<int>(random() % (DisplayWidth - 42));
    const int y = 21 + static_cast<int>(random() % (DisplayHeight - 42));
    clicks.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
  }
  return clicks;
}

// A typical circuit: an oval of 32 clicks, closed by clicking the first
// point again (about 1,500 white pixels).
inline std::vector<ShapeClick> OvalClicks() {
  std::vector<ShapeClick> clicks;
  for (int i = 0; i <= 32; ++i) {
    const double a = 2 * M_PI * i / 32;
    clicks.push_back({static_cast<int16_t>(std::lround(320 + 295 * std::cos(a))),
                      static_cast<int16_t>(std::lround(240 + 215 * std::sin(a)))});
  }
  return clicks;
}

// The picture the drawing step leaves: a green 640x480 area with the white
// polyline through `clicks`, each line drawn from the new click back to the
// one before.  The display must be open.
inline void DrawClicks(const std::vector<ShapeClick>& clicks) {
  SetFill(FillSolid, ColourGrass);
  FillRectangle(0, 0, DisplayWidth - 1, DisplayHeight - 1);
  SetDrawColour(ColourCentre);
  for (size_t i = 1; i < clicks.size(); ++i) DrawLine(clicks[i].x, clicks[i].y, clicks[i - 1].x, clicks[i - 1].y);
}
