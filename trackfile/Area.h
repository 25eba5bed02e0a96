// A track's area as the encoder and the checks read it: colours in rows.
#pragma once
#include <cstdint>

#include "machine/RowMask.h"

// An area of colours: ColourGrass is grass, every other colour road (as the
// encoder takes them).  Row y starts at Colours + y * Stride.
struct TrackArea {
  const uint8_t* Colours = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
};

// An area's grass as row masks: bit x of Rows[y] set where pixel (x, y) is
// grass, for x below Width and y below Height; every other pixel is road.
// What the encoder takes instead of the colours where the masks are at hand.
struct TrackGrassRows {
  const RowMask* Rows = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
};

// The whole display as an area: the picture as drawn, DisplayWidth x
// DisplayHeight, valid until the next drawing.  On a closed display the
// program stops with the graphics error, as every read of the picture does.
TrackArea DisplayTrackArea();
