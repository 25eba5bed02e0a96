// The track area as alternating runs of grass and road pixels, starting with
// grass, in row-major order: runs go on from the end of one row into the
// start of the next.
#pragma once
#include <cstdint>

#include "machine/RowMask.h"
#include "trackfile/Area.h"
#include "system/ByteSink.h"

constexpr uint32_t RunLengthMax = 65535;

// The code of one run of 0 to 65535 pixels: 0 to 254 as one byte, longer runs
// as FF and the length as BE16.  Returns the number of bytes, 1 or 3.
int RunCode(uint16_t length, uint8_t code[3]);

// Hands the codes of one run of any length to `sink`, each code at once.  A
// run longer than 65535 is cut into runs of 65535, each followed by an empty
// run of the other colour (00), so that a reader that alternates colours stays
// in step.  Returns the number of bytes.
uint32_t PutRun(ByteSink& sink, uint32_t length);

// Encodes the `width` x `height` pixels at the top-left of `pixels`, read a
// row at a time (the display's area, DisplayTrackArea, for the picture as
// drawn).  Colour 2 is grass; every other colour counts as road, and so do
// the pixels outside `pixels` (x from pixels.Width on, y from pixels.Height
// on), as ReadPixel gives them beyond the screen.  pixels.Width is at most
// RowMaskPixels.  Returns the number of bytes handed to `sink`.
uint32_t EncodeArea(const TrackArea& pixels, int32_t width, int32_t height, ByteSink& sink);
