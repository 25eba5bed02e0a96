#include "platform/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WritePalettePng(const char* path, const uint8_t* indices, int width, int height,
                     const uint32_t* palette, int colours) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "cannot write %s: PNG encoding failed\n", path);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color entries[256];
  if (colours > 256) colours = 256;
  for (int i = 0; i < colours; ++i) {
    entries[i].red = static_cast<png_byte>(palette[i] >> 16);
    entries[i].green = static_cast<png_byte>(palette[i] >> 8);
    entries[i].blue = static_cast<png_byte>(palette[i]);
  }
  png_set_PLTE(png, info, entries, colours);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(indices + static_cast<size_t>(y) * width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  if (!closed) std::fprintf(stderr, "cannot write %s: %s\n", path, std::strerror(errno));
  return closed;
}
