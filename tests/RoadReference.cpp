#include "tests/RoadReference.h"

#include "machine/Display.h"
#include "trackfile/Encode.h"

uint32_t EncodePixelByPixel(int32_t width, int32_t height, ByteSink& sink) {
  uint32_t bytes = 0;
  bool grass = true;
  int32_t x = 0, y = 0;
  while (y < height) {
    uint32_t length = 0;
    while (y < height && (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == ColourGrass) == grass) {
      ++length;
      if (++x == width) x = 0, ++y;
    }
    bytes += PutRun(sink, length);
    grass = !grass;
  }
  return bytes;
}
