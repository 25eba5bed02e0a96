// Pictures of the display as PNG files.
#pragma once
#include <cstdint>

// Writes a `width` x `height` picture of palette indices (row-major) as an
// 8-bit palette PNG with the colours of `palette` (0xRRGGBB).  The file is
// put in place only when complete (see FileReplaceWhole): false, with the
// reason on stderr, when it cannot be written, and then `path` is as it was.
bool WritePalettePng(const char* path, const uint8_t* indices, int width, int height,
                     const uint32_t* palette, int colours);
