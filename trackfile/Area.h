// A track's area as the encoder and the checks read it: colours in rows.
#pragma once
#include <cstdint>

// An area of colours: ColourGrass is grass, every other colour road (as the
// encoder takes them).  Row y starts at Colours + y * Stride.
struct TrackArea {
  const uint8_t* Colours = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
};

// The whole display as an area: the picture as drawn, DisplayWidth x
// DisplayHeight, valid until the next drawing.  On a closed display the
// program stops with the graphics error, as every read of the picture does.
TrackArea DisplayTrackArea();
