#include "trackfile/Encode.h"

#include "platform/Display.h"

int RunCode(uint16_t length, uint8_t code[3]) {
  if (length < 255) {
    code[0] = static_cast<uint8_t>(length);
    return 1;
  }
  code[0] = 0xFF;
  code[1] = static_cast<uint8_t>(length >> 8);
  code[2] = static_cast<uint8_t>(length);
  return 3;
}

uint32_t PutRun(ByteSink& sink, uint32_t length) {
  uint8_t code[3];
  uint32_t bytes = 0;
  while (length > RunLengthMax) {
    int count = RunCode(static_cast<uint16_t>(RunLengthMax), code);
    PutBytes(sink, code, count);
    code[0] = 0x00;  // the empty run of the other colour
    PutBytes(sink, code, 1);
    bytes += static_cast<uint32_t>(count) + 1;
    length -= RunLengthMax;
  }
  int count = RunCode(static_cast<uint16_t>(length), code);
  PutBytes(sink, code, count);
  return bytes + static_cast<uint32_t>(count);
}

uint32_t EncodeArea(int32_t width, int32_t height, ByteSink& sink) {
  if (width <= 0 || height <= 0) return 0;
  uint32_t bytes = 0;
  bool grass = true;  // the colour of the current run
  int32_t x = 0, y = 0;
  // Each run takes every pixel of its colour from (x, y) on; the pixel that
  // ends it is read again as the first pixel of the next run.  A road run
  // takes every pixel that is not grass, so each pixel belongs to a run and
  // the encoding always reaches the end of the area.
  while (y < height) {
    uint32_t length = 0;
    while (y < height &&
           (ReadPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == ColourGrass) == grass) {
      ++length;
      if (++x == width) {
        x = 0;
        ++y;
      }
    }
    bytes += PutRun(sink, length);
    grass = !grass;
  }
  return bytes;
}
