/*
 * Turns a 0xRRGGBB palette into packed byte triples and passes it with the one-byte pixel indices
 * to libpng, which writes the file in a single call.
 */
#include "platform/Png.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WritePalettePng(const char* path, const uint8_t* indices, int width, int height,
                     const uint32_t* palette, int colours) {
  if (colours > 256) colours = 256;
  // libpng's simplified interface: it keeps its error handling to itself.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colours);
  std::vector<png_byte> map(static_cast<size_t>(colours) * 3);
  for (int i = 0; i < colours; ++i) {
    // Each cast keeps the low byte: 0x12AB34 is stored as 12, AB, 34.
    map[3 * i + 0] = static_cast<png_byte>(palette[i] >> 16);
    map[3 * i + 1] = static_cast<png_byte>(palette[i] >> 8);
    map[3 * i + 2] = static_cast<png_byte>(palette[i]);
  }
  // The 0 asks for no 16-to-8-bit conversion; the stride equals width because rows follow each
  // other without padding.
  if (!png_image_write_to_file(&image, path, 0, indices, width, map.data())) {
    std::fprintf(stderr, "cannot write %s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}
