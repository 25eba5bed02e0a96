/*
 * Decodes a whole PNG through libpng's simplified interface to RGB bytes and packs them into one
 * number a pixel; the caller's picture is changed only after decoding succeeds.
 */
#include "tests/PngRead.h"

#include <png.h>

#include <cstdio>

bool ReadPng(const std::string& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  picture.Width = static_cast<int>(image.width);
  picture.Height = static_cast<int>(image.height);
  picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height);
  // Bytes 0x12, 0x34, 0x56 become 0x123456.
  for (size_t i = 0; i < picture.Rgb.size(); ++i)
    picture.Rgb[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
  return true;
}
