// The plain forms the whole-area road and the encoding are held to: the road
// drawn disc by disc on the white pixels read one by one, and the area
// encoded by one ReadPixel per pixel.  Tests compare the program against
// them, and the benchmarks time them for scale.
#pragma once
#include <cstdint>
#include <vector>

#include "trackfile/Layout.h"

struct CentrePoint {
  int16_t x = 0, y = 0;  // a white pixel of the centre line
};

// A disc of `radius` centred on (x, y), as the road's discs are: the pixels
// InDisc takes, clipped at the screen edges; those with a neighbour (of
// four) outside the disc in `outline`, the others in `fill`.  Leaves the
// fill colour at `fill`.
void FillDisc(int16_t x, int16_t y, int16_t radius, int outline, int fill);

// The white pixels of the area (WidthPixels() x TrackState.HeightPixels,
// within the screen), read by ReadPixel, in row-major order: the road's
// centre points.
std::vector<CentrePoint> WhiteCentrePoints();

// The road drawn disc by disc: one FillDisc of RoadRadius, outline and fill
// road, on each of `centres` in order.
void DrawRoadDiscByDisc(const std::vector<CentrePoint>& centres);

// Encodes the `width` x `height` pixels at the top left of the display by
// one ReadPixel per pixel, the pixel that ends a run read again as the first
// of the next: what EncodeArea must give, byte for byte.  Returns the number
// of bytes handed to `sink`.
uint32_t EncodePixelByPixel(int32_t width, int32_t height, ByteSink& sink);
