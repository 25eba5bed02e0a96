// The plain forms the whole-area road and the encoding are held to: the road
// drawn disc by disc, the centre points read pixel by pixel, and the area
// encoded by one ReadPixel per pixel.  Tests compare the program against
// them, and the benchmarks time them for scale.
#pragma once
#include <cstdint>

#include "trackfile/Layout.h"

// Encodes the `width` x `height` pixels at the top left of the display by
// one ReadPixel per pixel, the pixel that ends a run read again as the first
// of the next: what EncodeArea must give, byte for byte.  Returns the number
// of bytes handed to `sink`.
uint32_t EncodePixelByPixel(int32_t width, int32_t height, ByteSink& sink);
