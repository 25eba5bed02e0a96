#include "system/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "system/File.h"
#include "system/ShownText.h"

namespace {

// "cannot write PATH: REASON" on standard error, the path shown as
// system/ShownText.h shows it rather than sent to the terminal as it is.
void ReportFailure(const char* path, const char* reason) {
  std::vector<char> shown(ShownTextCapacity(std::strlen(path)));
  std::fprintf(stderr, "cannot write %s: %s\n", ShownText(path, shown.data(), shown.size()), reason);
}

}  // namespace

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
    map[3 * i + 0] = static_cast<png_byte>(palette[i] >> 16);
    map[3 * i + 1] = static_cast<png_byte>(palette[i] >> 8);
    map[3 * i + 2] = static_cast<png_byte>(palette[i]);
  }
  // The picture is made in memory first (asked for its size, then made), and
  // goes to the file in one piece, put in place only when complete.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  bool made = png_image_write_to_memory(&image, nullptr, &size, 0, indices, width, map.data()) != 0;
  if (made) {
    bytes.resize(size);
    made = png_image_write_to_memory(&image, bytes.data(), &size, 0, indices, width, map.data()) != 0;
  }
  if (!made) {
    ReportFailure(path, image.message);
    png_image_free(&image);
    return false;
  }
  const char* reason = nullptr;
  if (!FileReplaceWhole(path, bytes.data(), size, reason)) {
    ReportFailure(path, reason);
    return false;
  }
  return true;
}
