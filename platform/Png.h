// Pictures of the display as PNG files.
#pragma once
#include <cstdint>

// Writes a `width` x `height` picture of palette indices (row-major) as an
// 8-bit palette PNG with the colours of `palette` (0xRRGGBB).  False, with
// errno-style reason on stderr, when the file cannot be written.
bool WritePalettePng(const char* path, const uint8_t* indices, int width, int height,
                     const uint32_t* palette, int colours);
