// Reads a PNG picture back for tests: RGB, 0xRRGGBB a pixel.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Rgb;  // row-major
  uint32_t At(int x, int y) const { return Rgb[static_cast<size_t>(y) * Width + x]; }
};

// False when the file is missing or no PNG.
bool ReadPng(const std::string& path, Picture& picture);
