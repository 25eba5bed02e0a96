/*
 * Draws filled discs row by row from a table of half-widths, gathers the centre-line pixels of the
 * display, and turns the display into alternating run lengths. The points are gathered into a list
 * before the discs are drawn from it, because a disc paints over centre pixels near its own. The
 * half-width table is kept between calls, while everything else works on the display and
 * TrackState as they stand.
 */
#include "tests/RoadReference.h"

#include <cstddef>

#include "editor/Editor.h"
#include "editor/Phases.h"
#include "machine/Display.h"
#include "trackfile/Encode.h"

namespace {

// The largest |dx| of the disc's pixels in row dy, -1 beyond the disc.
int HalfWidthOf(int dy, int radius) {
  int w = -1;
  for (int dx = 0; dx <= radius; ++dx)
    if (InDisc(dx, dy, radius)) w = dx;
  return w;
}

// HalfWidthOf for dy from -radius - 1 to radius + 1, at [dy + radius + 1],
// found once for each radius.
const std::vector<int>& HalfWidths(int radius) {
  static std::vector<std::vector<int>> found;
  if (found.size() <= static_cast<size_t>(radius)) found.resize(static_cast<size_t>(radius) + 1);
  std::vector<int>& widths = found[static_cast<size_t>(radius)];
  // A filled table holds 2 * radius + 3 entries, at least 3, so an empty one means this radius has
  // not been worked out yet.
  if (widths.empty())
    for (int dy = -radius - 1; dy <= radius + 1; ++dy) widths.push_back(HalfWidthOf(dy, radius));
  return widths;
}

void Span(int y, int x1, int x2, int colour) {
  if (x1 > x2) return;
  SetFill(FillSolid, colour);
  FillRectangle(static_cast<int16_t>(x1), static_cast<int16_t>(y), static_cast<int16_t>(x2), static_cast<int16_t>(y));
}

}  // namespace

void FillDisc(int16_t x, int16_t y, int16_t radius, int outline, int fill) {
  if (radius < 0) return;
  // The table's extra row at each end lets widths[dy - 1] and widths[dy + 1] be read at dy =
  // -radius and dy = radius.
  const int* const widths = HalfWidths(radius).data() + radius + 1;  // widths[dy]
  for (int dy = -radius; dy <= radius; ++dy) {
    const int w = widths[dy];
    if (w < 0) continue;
    // Inside are the pixels short of the row's ends that the rows above and
    // below both hold.
    const int above = widths[dy - 1], below = widths[dy + 1];
    // With w = 5, above = 3 and below = 5, inner is 3: the outline takes offsets 4 and 5 on each
    // side. A neighbouring row of -1 makes the whole row outline.
    int inner = above < below ? above : below;
    if (inner > w - 1) inner = w - 1;
    if (inner < 0 || outline == fill) {
      Span(y + dy, x - w, x + w, outline);
      continue;
    }
    Span(y + dy, x - w, x - inner - 1, outline);
    Span(y + dy, x - inner, x + inner, fill);
    Span(y + dy, x + inner + 1, x + w, outline);
  }
  SetFill(FillSolid, fill);
}

std::vector<CentrePoint> WhiteCentrePoints() {
  std::vector<CentrePoint> white;
  const int width = WidthPixels() < DisplayWidth ? WidthPixels() : DisplayWidth;
  const int height = TrackState.HeightPixels < DisplayHeight ? TrackState.HeightPixels : DisplayHeight;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == ColourCentre)
        white.push_back(CentrePoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
  return white;
}

void DrawRoadDiscByDisc(const std::vector<CentrePoint>& centres) {
  for (const CentrePoint& p : centres) FillDisc(p.x, p.y, RoadRadius, ColourRoad, ColourRoad);
}

uint32_t EncodePixelByPixel(int32_t width, int32_t height, ByteSink& sink) {
  uint32_t bytes = 0;
  // Runs alternate starting with grass, so an area whose first pixel is not grass begins with a
  // run of length 0.
  bool grass = true;
  int32_t x = 0, y = 0;
  while (y < height) {
    uint32_t length = 0;
    while (y < height && (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == ColourGrass) == grass) {
      ++length;
      // A run carries on across the end of a row.
      if (++x == width) x = 0, ++y;
    }
    bytes += PutRun(sink, length);
    grass = !grass;
  }
  return bytes;
}
